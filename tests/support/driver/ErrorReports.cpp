/*
 * Takes over the application's one error handler for the object's lifetime and stores each message
 * in order of arrival.
 */
#include "driver/ErrorReports.h"

#include <utility>

#include "platform/Application.h"

namespace driver {

ErrorReports::ErrorReports() : FEarlier(std::move(platform::Application->OnException)) {
  platform::Application->OnException = [this](const std::string& message) { FMessages.push_back(message); };
}

// Collectors that overlap must end in reverse order, or an ended one's handler, with its dangling
// `this`, is put back.
ErrorReports::~ErrorReports() { platform::Application->OnException = std::move(FEarlier); }

}  // namespace driver
