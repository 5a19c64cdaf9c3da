// The controller that nibs instantiate as data sources of tables and outlines. Our sources feed their
// views through the data-source calls only, so the controller keeps nothing but its content object.
#pragma once

#include "NSObject.h"

#include <memory>

class NSTreeController : public NSObject
{
  public:
    void setContent(std::shared_ptr<NSObject> content) { m_content = std::move(content); }
    const std::shared_ptr<NSObject>& content() const { return m_content; }

  private:
    std::shared_ptr<NSObject> m_content;
};
