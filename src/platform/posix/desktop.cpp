// The desktop of the POSIX backend: Linux has no windowed launcher, so
// there is nothing to show and every question is answered as cancelled.
#include "platform/desktop.h"

namespace tw::sys {

namespace {

class NoDesktop : public Desktop {
 public:
  void showMessageBox(const MessageBoxText&) override {}
  void openProgressWindow(const String&, const String&, uint32_t) override {}
  void updateProgressWindow(const String&, const String&, int32_t) override {}
  void closeProgressWindow(uint32_t) override {}
  bool progressWindowOpen() const override { return false; }
  String chooseFolder(const String&) override { return String(); }
  void showSplash(const String&, uint32_t) override {}
  void closeSplash() override {}
};

}  // namespace

bool isWindowedProgram() { return false; }

Desktop& systemDesktop() {
  static NoDesktop desktop;
  return desktop;
}

}  // namespace tw::sys
