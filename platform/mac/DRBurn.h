// A burn as the setup panel configured it: the drive, the speed and the burn options.
#pragma once

#include "DiscBurn.h"

class DRBurn
{
  public:
    DRBurn() = default;
    explicit DRBurn(DiscBurnSettings settings) : m_settings(std::move(settings)) {}
    const DiscBurnSettings& settings() const { return m_settings; }
    bool isValid() const { return !m_settings.address.empty(); }

  private:
    DiscBurnSettings m_settings;
};
