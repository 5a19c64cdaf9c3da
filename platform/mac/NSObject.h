// The common base of the model objects that views hand back to their data sources (outline items,
// tree nodes, table rows): a data source tells its own kinds apart with dynamic_cast.
#pragma once

class NSObject
{
  public:
    NSObject() = default;
    virtual ~NSObject() = default;
    NSObject(const NSObject&) = default;
    NSObject& operator=(const NSObject&) = default;
};
