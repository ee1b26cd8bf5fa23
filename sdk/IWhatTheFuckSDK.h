#pragma once

#include <string>

namespace resident {

// A utility SDK: it takes its requests from the notification centre under its name.
class IWhatTheFuckSDK {
public:
    virtual ~IWhatTheFuckSDK() = default;
    virtual std::string SDKName() const = 0;
    virtual void Initial() = 0;
};

}  // namespace resident
