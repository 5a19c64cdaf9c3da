"""What the test proxies share: a listening socket that says when it is ready, and cutting a byte
stream into whole PDUs."""
import socket
import struct


def listen(port, backlog, ready_file):
    """A socket listening on 127.0.0.1:PORT; READY_FILE is created once it listens."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(backlog)
    open(ready_file, "w").close()
    return listener


def whole_pdus(buffer):
    """The complete PDUs at the front of the buffer, taken out of it."""
    pdus = []
    while len(buffer) >= 6:
        length = struct.unpack(">I", buffer[2:6])[0]
        if len(buffer) < 6 + length:
            break
        pdus.append(bytes(buffer[:6 + length]))
        del buffer[:6 + length]
    return pdus
