#include "platform/options.h"
#include "platform/real.h"
#include "shell/edit_loop.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (int status = kb::platform::ParseOptions(argc, argv); status >= 0) return status;
  kb::platform::InstallReal();
  kb::StartUp();
  kb::EditData();
}
