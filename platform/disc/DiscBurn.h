// One burn of a folder onto a disc: the ISO 9660 image of the folder is made as it is written, on a
// worker thread of its own, which reports its progress and the drive's errors; the caller only polls.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct DiscBurnSettings
{
    std::string address;   // the drive (see DiscBurner::address)
    int speedKBs = 0;      // write speed in kB/s; 0: the fastest the drive and medium allow
    bool simulate = false; // a test write: the laser stays off (drives that offer it)
    bool eject = true;     // eject the disc when the burn has ended
    std::string volumeID;  // empty: CDiscImage::kDefaultVolumeID
};

enum class DiscBurnState
{
    Waiting,   // not started
    Preparing, // taking the drive, checking the medium
    Writing,
    Finishing, // closing the session
    Done,
    Failed,
    Canceled,
};

struct DiscBurnStatus
{
    DiscBurnState state = DiscBurnState::Waiting;
    double fraction = 0; // of the image written, 0 to 1
    std::string error;   // why it failed, in the drive library's words when it gave any
};

class CDiscBurn
{
  public:
    CDiscBurn(std::string folder, DiscBurnSettings settings);
    // Cancels a burn still running and waits for its thread.
    ~CDiscBurn();
    CDiscBurn(const CDiscBurn&) = delete;
    CDiscBurn& operator=(const CDiscBurn&) = delete;

    // Starts the worker; a second call does nothing.
    void Start();
    DiscBurnStatus Status() const;
    // Asks the worker to stop; the drive ends the write as soon as it can.
    void Cancel();
    // Waits for the worker; true when the burn ended well.
    bool Wait();
    bool Ended() const;

    const std::string& Folder() const { return m_folder; }
    const DiscBurnSettings& Settings() const { return m_settings; }

  private:
    void Run();
    void Set(DiscBurnState state, double fraction, const std::string& error = std::string());

    const std::string m_folder;
    const DiscBurnSettings m_settings;
    mutable std::mutex m_mutex;
    DiscBurnStatus m_status;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};
