// The environment the harnesses give a program they start, built name by
// name: a later value of a name replaces the earlier one in its place.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class ChildEnvironment {
 public:
  // PATH (a plain one when the harness has none), HOME, LANG and LC_ALL as C,
  // and TZ: what every program started by a harness sees.
  ChildEnvironment(const std::string& home, const std::string& tz) {
    const std::string path = inherited("PATH");
    put("PATH", path.empty() ? "/usr/local/bin:/usr/bin:/bin" : path);
    put("HOME", home);
    put("LANG", "C");
    put("LC_ALL", "C");
    put("TZ", tz);
  }

  // The harness's own value of `name`, empty when it has none.
  static std::string inherited(const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  }

  void put(const std::string& name, const std::string& value) {
    for (auto& var : vars_) {
      if (var.first == name) {
        var.second = value;
        return;
      }
    }
    vars_.emplace_back(name, value);
  }

  // `name` passed on as the harness has it, when it is set and not empty.
  void keep(const char* name) {
    if (!inherited(name).empty()) put(name, inherited(name));
  }

  // The sanitizer runtime must tolerate libfaketime being loaded before it.
  void allow_preloaded_faketime() {
    const std::string asan = inherited("ASAN_OPTIONS");
    put("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0");
  }

  // libfaketime's clock from `fake_time` ("YYYY-MM-DD hh:mm:ss"), running on.
  // Timeouts and sleeps keep to real time; only the wall clock is moved.
  void put_fake_time(const std::string& fake_time) {
    put("LD_PRELOAD", GPSALM_FAKETIME_LIBRARY);
    put("FAKETIME", "@" + fake_time);
    put("FAKETIME_DONT_FAKE_MONOTONIC", "1");
  }

  // "NAME=value" for each variable, leaving out the names in `unset`.
  std::vector<std::string> entries(const std::vector<std::string>& unset = {}) const {
    std::vector<std::string> out;
    for (const auto& var : vars_) {
      if (std::find(unset.begin(), unset.end(), var.first) == unset.end()) {
        out.push_back(var.first + "=" + var.second);
      }
    }
    return out;
  }

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

}  // namespace e2e
