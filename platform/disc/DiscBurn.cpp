/*
 * Writes a folder to a disc on a background thread. Start() launches Run(), which creates the
 * image source, grabs the drive, checks the medium, sets up the track and options, and then polls
 * the drive until it is idle. Progress and results go through Set() into m_status under m_mutex,
 * where Status() copies them out. Cancel() only raises a flag that Run() looks at between steps.
 * The drive and the libburn objects are held by two local owners, so each early return cleans up.
 */
#include "DiscBurn.h"

#include "BurnLibrary.h"
#include "DiscImage.h"

#include <libburn/libburn.h>

using namespace burn;

#include <chrono>

namespace
{
// Owners of the burn library's objects, freed in the reverse order of their making.
struct Grab
{
    burn_drive_info* infos = nullptr;
    bool grabbed = false;
    bool eject = false;
    ~Grab()
    {
        // This takes the drive mutex, which is not recursive, so no Grab may be destroyed while
        // its thread holds that mutex. The drive is released before the list it belongs to is
        // freed.
        std::lock_guard lock(BurnLibrary::DriveMutex());
        if (grabbed) burn_drive_release(infos[0].drive, eject ? 1 : 0);
        if (infos) burn_drive_info_free(infos);
    }
};

// Members stay null until made, so an early return frees just what exists. Run() declares this
// before its Grab, so the drive is released before these objects go.
struct Layout
{
    burn_disc* disc = nullptr;
    burn_session* session = nullptr;
    burn_track* track = nullptr;
    burn::burn_source* source = nullptr;
    burn_write_opts* opts = nullptr;
    ~Layout()
    {
        if (opts) burn_write_opts_free(opts);
        if (track) burn_track_free(track);
        if (session) burn_session_free(session);
        if (disc) burn_disc_free(disc);
        if (source) burn_source_free(source);
    }
};

// Also empties the library's queue, so a message is reported once.
std::string WithLibraryText(const std::string& ours)
{
    const std::string theirs = BurnLibrary::TakeError();
    return theirs.empty() ? ours : ours + "\n" + theirs;
}
} // namespace

CDiscBurn::CDiscBurn(std::string folder, DiscBurnSettings settings)
    : m_folder(std::move(folder)), m_settings(std::move(settings))
{
}

CDiscBurn::~CDiscBurn()
{
    // The thread uses this object, and destroying a joinable std::thread ends the program, so the
    // destructor blocks until Run() has returned.
    Cancel();
    if (m_thread.joinable()) m_thread.join();
}

void CDiscBurn::Start()
{
    std::lock_guard lock(m_mutex);
    // A burn runs once per object: any state other than Waiting, a finished one included, makes
    // Start() do nothing.
    if (m_thread.joinable() || m_status.state != DiscBurnState::Waiting) return;
    m_status.state = DiscBurnState::Preparing;
    m_thread = std::thread([this] { Run(); });
}

DiscBurnStatus CDiscBurn::Status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void CDiscBurn::Cancel()
{
    // The flag is never lowered, so a cancel before Start() ends the burn at its first check,
    // before the drive is touched.
    m_cancel = true;
}

// Without a Start() there is nothing to join, the state is still Waiting and the result is false.
bool CDiscBurn::Wait()
{
    if (m_thread.joinable()) m_thread.join();
    return Status().state == DiscBurnState::Done;
}

bool CDiscBurn::Ended() const
{
    const DiscBurnState s = Status().state;
    return s == DiscBurnState::Done || s == DiscBurnState::Failed || s == DiscBurnState::Canceled;
}

void CDiscBurn::Set(DiscBurnState state, double fraction, const std::string& error)
{
    std::lock_guard lock(m_mutex);
    m_status.state = state;
    m_status.fraction = fraction;
    // An empty error keeps the earlier text, so progress updates do not erase it.
    if (!error.empty()) m_status.error = error;
}

void CDiscBurn::Run()
{
    std::string error;
    if (!BurnLibrary::Start(error)) return Set(DiscBurnState::Failed, 0, error);
    Layout layout;
    // The source is made before the drive is grabbed, so a folder that cannot be turned into an
    // image fails without occupying the drive.
    layout.source =
        reinterpret_cast<burn::burn_source*>(CDiscImage::CreateSource(m_folder, m_settings.volumeID, error));
    if (!layout.source) return Set(DiscBurnState::Failed, 0, error);
    if (m_cancel) return Set(DiscBurnState::Canceled, 0);

    Grab grab;
    // Set before the grab, so the eject setting also holds when a later step fails or is canceled.
    grab.eject = m_settings.eject;
    {
        // The block ends the lock before the failure return below; otherwise the destructor of
        // grab would wait for a mutex its own thread holds.
        std::lock_guard lock(BurnLibrary::DriveMutex());
        grab.grabbed =
            burn_drive_scan_and_grab(&grab.infos, const_cast<char*>(m_settings.address.c_str()), 1) == 1 &&
            grab.infos;
    }
    if (!grab.grabbed)
        return Set(DiscBurnState::Failed, 0,
                   WithLibraryText("The drive " + m_settings.address + " could not be used."));
    burn_drive* drive = grab.infos[0].drive;

    // The drive may need a moment to tell what it holds after its tray closed.
    enum burn_disc_status medium = burn_disc_get_status(drive);
    // Waits at most 100 times 100 ms, about 10 seconds, and stops early on a cancel.
    for (int i = 0; medium == BURN_DISC_UNREADY && i < 100 && !m_cancel; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        medium = burn_disc_get_status(drive);
    }
    if (m_cancel) return Set(DiscBurnState::Canceled, 0);
    if (medium == BURN_DISC_EMPTY) return Set(DiscBurnState::Failed, 0, "There is no disc in the drive.");
    if (medium != BURN_DISC_BLANK && medium != BURN_DISC_APPENDABLE)
        return Set(DiscBurnState::Failed, 0,
                   WithLibraryText("The disc in the drive is not blank and cannot be written."));

    layout.disc = burn_disc_create();
    layout.session = burn_session_create();
    layout.track = burn_track_create();
    burn_disc_add_session(layout.disc, layout.session, BURN_POS_END);
    // No offset, tail or padding: the track holds the source's bytes in data sectors of 2048
    // bytes.
    burn_track_define_data(layout.track, 0, 0, 0, BURN_MODE1);
    if (burn_track_set_source(layout.track, layout.source) != BURN_SOURCE_OK)
        return Set(DiscBurnState::Failed, 0,
                   WithLibraryText("The disc image could not be handed to the drive."));
    burn_session_add_track(layout.session, layout.track, BURN_POS_END);

    layout.opts = burn_write_opts_new(drive);
    burn_write_opts_set_perform_opc(layout.opts, 0);
    burn_write_opts_set_multi(layout.opts, 0); // a closed disc: every player reads it
    burn_write_opts_set_simulate(layout.opts, m_settings.simulate ? 1 : 0);
    burn_write_opts_set_underrun_proof(layout.opts, 1);
    // Speeds are in kB/s, and 0 lets the drive read at its maximum.
    burn_drive_set_speed(drive, 0, m_settings.speedKBs);
    char reasons[BURN_REASONS_LEN] = {};
    // Picks the write type from the options and the disc layout, so it must come after both are
    // set up and before the write.
    if (burn_write_opts_auto_write_type(layout.opts, layout.disc, reasons, 0) == BURN_WRITE_NONE)
        return Set(DiscBurnState::Failed, 0,
                   WithLibraryText(std::string("The disc cannot take this burn: ") + reasons));

    Set(DiscBurnState::Writing, 0);
    // Returns at once while libburn writes on its own thread; the two loops below follow it.
    burn_disc_write(layout.opts, layout.disc);
    while (burn_drive_get_status(drive, nullptr) == BURN_DRIVE_SPAWNING)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool canceled = false;
    burn_progress progress{};
    // Runs until the drive is idle, even after a cancel, because the drive and the layout must not
    // be released while libburn still uses them.
    for (enum burn_drive_status s; (s = burn_drive_get_status(drive, &progress)) != BURN_DRIVE_IDLE;)
    {
        if (m_cancel && !canceled)
        {
            burn_drive_cancel(drive);
            canceled = true;
        }
        // Before the size is known, sectors is 0 and the fraction stays 0; sector 500 of 2000
        // gives 0.25. Values above 1 are cut to 1 below.
        const double fraction = progress.sectors > 0 ? double(progress.sector) / progress.sectors : 0;
        const bool closing = s == BURN_DRIVE_WRITING_LEADOUT || s == BURN_DRIVE_CLOSING_TRACK ||
                             s == BURN_DRIVE_CLOSING_SESSION;
        Set(closing ? DiscBurnState::Finishing : DiscBurnState::Writing, fraction > 1 ? 1 : fraction);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (canceled || m_cancel)
        return Set(DiscBurnState::Canceled, 0, WithLibraryText("The burn was canceled."));
    if (!burn_drive_wrote_well(drive))
        return Set(DiscBurnState::Failed, 0, WithLibraryText("The disc could not be written."));
    // Drops messages left over from a burn that went well, so they do not appear under a later
    // burn's error.
    BurnLibrary::TakeError();
    Set(DiscBurnState::Done, 1);
}
