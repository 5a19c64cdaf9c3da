/*
 * Finds the drives that can write discs and reads the write speeds of one drive, both through
 * libburn, behind an accessor whose implementation can be swapped. Each query starts the burn
 * library, then holds its drive mutex until it returns. A library that does not start or a failed
 * scan gives an empty list, not an error.
 */
#include "DiscBurners.h"

#include "BurnLibrary.h"

#include <libburn/libburn.h>

using namespace burn;

#include <algorithm>

namespace
{
class SystemBurners : public IDiscBurners
{
  public:
    std::vector<DiscBurner> Burners() override
    {
        std::vector<DiscBurner> list;
        std::string error;
        if (!BurnLibrary::Start(error)) return list;
        std::lock_guard lock(BurnLibrary::DriveMutex());
        burn_drive_info* infos = nullptr;
        unsigned int count = 0;
        if (burn_drive_scan(&infos, &count) <= 0 || !infos) return list;
        for (unsigned int i = 0; i < count; ++i)
        {
            const burn_drive_info& info = infos[i];
            if (!(info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram)) continue;
            char address[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_get_adr(&infos[i], address) <= 0) continue;
            DiscBurner burner;
            burner.address = address;
            burner.name = std::string(info.vendor) + " " + info.product;
            list.push_back(burner);
        }
        burn_drive_info_free(infos);
        return list;
    }

    std::vector<int> WriteSpeeds(const std::string& address) override
    {
        std::vector<int> speeds;
        std::string error;
        // Image files offer no choice of speed, so a "stdio:" address is answered before the
        // library is started.
        if (address.rfind("stdio:", 0) == 0 || !BurnLibrary::Start(error)) return speeds;
        std::lock_guard lock(BurnLibrary::DriveMutex());
        burn_drive_info* infos = nullptr;
        // Reading the speed list needs a grabbed drive. Load 0 leaves an open tray alone, and the
        // release below, also with 0, does not eject.
        if (burn_drive_scan_and_grab(&infos, const_cast<char*>(address.c_str()), 0) != 1 || !infos)
            return speeds;
        burn_speed_descriptor* list = nullptr;
        if (burn_drive_get_speedlist(infos[0].drive, &list) > 0)
        {
            // Several descriptors can carry the same speed: 5540, 2770, 5540 leaves two entries.
            for (burn_speed_descriptor* d = list; d; d = d->next)
                if (d->write_speed > 0 &&
                    std::find(speeds.begin(), speeds.end(), d->write_speed) == speeds.end())
                    speeds.push_back(d->write_speed);
            burn_drive_free_speedlist(&list);
        }
        burn_drive_release(infos[0].drive, 0);
        burn_drive_info_free(infos);
        // Sorting through reverse iterators puts the fastest first.
        std::sort(speeds.rbegin(), speeds.rend());
        BurnLibrary::TakeError();
        return speeds;
    }
};

// Borrowed, never deleted here: it must stay alive until it is replaced.
IDiscBurners* g_installed = nullptr;
} // namespace

IDiscBurners& CDiscBurners::Burners()
{
    static SystemBurners system;
    return g_installed ? *g_installed : system;
}

void CDiscBurners::SetBurners(IDiscBurners* burners)
{
    g_installed = burners;
}

std::string CDiscBurners::SpeedText(int kBs)
{
    return std::to_string(kBs) + " kB/s";
}
