# Makes the TLS tests' keys once, at build time, so that no test waits on key generation: a CA,
# certificates for the peer ("peer") and for us ("us") signed by it, both naming this host, one signed
# by it for another host ("elsewhere"), and a foreign CA with a certificate of its own ("stranger").
# Run as: cmake -DOUT=<folder> -P make_tls_keys.cmake; <folder>/made marks a complete set.
if(NOT OUT)
  message(FATAL_ERROR "OUT is not set")
endif()
find_program(OPENSSL openssl REQUIRED)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(run_openssl)
  execute_process(COMMAND "${OPENSSL}" ${ARGN} WORKING_DIRECTORY "${OUT}" RESULT_VARIABLE rc
                  OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${err}")
  endif()
endfunction()

# Long enough that a build folder kept for years still holds valid certificates.
set(DAYS 3650)
function(make_ca name)
  run_openssl(req -x509 -newkey rsa:2048 -nodes -keyout "${OUT}/${name}.key" -out "${OUT}/${name}.pem"
              -days ${DAYS} -subj "/CN=${name} test CA")
endfunction()
function(make_cert name ca names)
  file(WRITE "${OUT}/${name}.ext" "${names}\n")
  run_openssl(req -newkey rsa:2048 -nodes -keyout "${OUT}/${name}.key" -out "${OUT}/${name}.csr"
              -subj "/CN=${name}")
  run_openssl(x509 -req -in "${OUT}/${name}.csr" -CA "${OUT}/${ca}.pem" -CAkey "${OUT}/${ca}.key"
              -CAcreateserial -out "${OUT}/${name}.pem" -days ${DAYS} -extfile "${OUT}/${name}.ext")
endfunction()

set(HERE "subjectAltName=IP:127.0.0.1,DNS:localhost")
make_ca(ca)
make_ca(foreign)
make_cert(peer ca "${HERE}")
make_cert(us ca "${HERE}")
make_cert(stranger foreign "${HERE}")
make_cert(elsewhere ca "subjectAltName=IP:192.0.2.7,DNS:elsewhere.example")
file(WRITE "${OUT}/made" "")
