// The disc burners the system can write to, listed through an interface that tests replace with
// burners of their own (such as a "stdio:" image file that stands in for a drive).
#pragma once

#include <string>
#include <vector>

struct DiscBurner
{
    std::string address; // the burn library's drive address: "/dev/sr0", "stdio:/path/to/image.iso"
    std::string name;    // what the user sees: maker and model, or the address
};

class IDiscBurners
{
  public:
    virtual ~IDiscBurners() = default;
    // Every drive that can write a disc, in the system's order.
    virtual std::vector<DiscBurner> Burners() = 0;
    // The write speeds the drive offers for its present medium, in kB/s, fastest first; empty when it
    // offers no choice (image files, drives without a medium).
    virtual std::vector<int> WriteSpeeds(const std::string& address) = 0;
};

class CDiscBurners
{
  public:
    // The burners in force: the system's optical drives unless a test installed others.
    static IDiscBurners& Burners();
    // Null puts the system's back.
    static void SetBurners(IDiscBurners* burners);
    // A speed as the user sees it.
    static std::string SpeedText(int kBs);
};
