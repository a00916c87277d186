#pragma once
// Collects the platform's error reports (a handler that threw) instead of
// whatever took them before; the earlier taker comes back at the end.

#include <functional>
#include <string>
#include <vector>

namespace driver {

class ErrorReports {
 public:
  ErrorReports();
  ~ErrorReports();
  ErrorReports(const ErrorReports&) = delete;
  ErrorReports& operator=(const ErrorReports&) = delete;
  const std::vector<std::string>& Messages() const { return FMessages; }

 private:
  std::vector<std::string> FMessages;
  std::function<void(const std::string&)> FEarlier;
};

}  // namespace driver
