/*
 * Turns open errors, device facts and close failures into advice, each as a full line and as a
 * window text of at most 58 characters. The public functions choose the case, and Message makes
 * the device name printable and has WindowText fit the window form. Where a list of ports belongs
 * in the text, PortsHere and ShortNames work out beforehand how much room the device and the
 * opening words leave, so that names are dropped from the end before WindowText has to cut from
 * the left.
 */
#include "link/port_messages.h"

#include <cerrno>
#include <vector>

#include "platform/serial_ports.h"
#include "platform/visible_text.h"

namespace kb {
namespace {

// The longest message the message window holds inside its frame.
constexpr std::size_t kMessageRoom = 58;

// A text with the window's margin of a space each side.
std::string WindowLine(const std::string& text) {
  std::string line(1, ' ');
  line += text;
  line += ' ';
  return line;
}

std::string WindowText(const std::string& device, const std::string& what) {
  std::string text = " " + device + ": " + what + " ";
  // Cuts from the left because the reason stands at the end. A text of 70 characters loses its
  // first 16: the last 54 follow the 4 of " ...", 58 in all.
  if (text.size() > kMessageRoom) text = " ..." + text.substr(text.size() - (kMessageRoom - 4));
  return text;
}

// The device as the user typed it, its control characters made visible.
PortMessage Message(const std::string& device, const std::string& what,
                    const std::string& window_what) {
  const std::string shown = platform::VisibleText(device);
  return {shown + ": " + what, WindowText(shown, window_what)};
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The names without their directory, as many as fit in room, "..." for the rest.
std::string ShortNames(const std::vector<std::string>& names, std::size_t room) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = names[i].substr(names[i].rfind('/') + 1);
    std::string more = (text.empty() ? "" : ", ") + name;
    bool last = i + 1 == names.size();
    // Every name but the last must leave 5 characters for ", ...". With room 13, ttyUSB0 fits (7 +
    // 5 = 12), a second such name does not (7 + 9 = 16), and the result is "ttyUSB0, ..." at 12.
    if (text.size() + more.size() + (last ? 0 : 5) > room) return text + (text.empty() ? "..." : ", ...");
    text += more;
  }
  return text;
}

std::vector<std::string> Devices(const std::vector<platform::SerialPortInfo>& ports) {
  std::vector<std::string> devices;
  for (const auto& port : ports) devices.push_back(port.device);
  return devices;
}

// "serial ports here: A, B" or "no serial ports found", and the window's
// shorter form in what room is left after device and head.
struct PortList {
  std::string line;
  std::string window;
};
PortList PortsHere(const std::vector<std::string>& devices, std::size_t taken) {
  if (devices.empty()) return {"no serial ports found", "no serial ports found"};
  const std::string head = "serial ports: ";
  // The sizes are unsigned, so the comparison comes first: a long device name would otherwise wrap
  // the difference to a huge room. With room 0 ShortNames still gives "...", and WindowText does
  // the final cut.
  std::size_t room = kMessageRoom > taken + head.size() ? kMessageRoom - taken - head.size() : 0;
  return {"serial ports here: " + Names(devices), head + ShortNames(devices, room)};
}

// ENODEV and ENXIO come from a device node with no hardware behind it; for the user that is the
// same as a name that does not exist.
bool Missing(int code) { return code == ENOENT || code == ENODEV || code == ENXIO; }

constexpr const char* kPortGroup = "dialout";

PortMessage JoinGroup(const std::string& device, const std::string& g) {
  return Message(device,
                 "permission denied; add your user to the " + g + " group (sudo usermod -aG " + g +
                     " $USER) and log in again",
                 "permission denied; join the " + g + " group");
}

// A port only root may open: its group and mode are what the udev rule
// (for the adaptors it knows) or chgrp and chmod change.
PortMessage RootsAlone(const std::string& device, const platform::DeviceFacts& facts) {
  const std::string shown = platform::VisibleText(device), g = kPortGroup;
  std::string by_hand = "sudo chgrp " + g + " " + shown;
  // 060 is read and write for the group. Both bits are needed: mode 0640 leaves 040 and so gets
  // the chmod, 0660 does not.
  if ((facts.mode & 060) != 060) by_hand += "; sudo chmod g+rw " + shown;
  std::string what = "permission denied; the port belongs to root: ";
  what += UdevRuleCovers(facts.usb_id) ? "the package's udev rule (or " + by_hand + ")"
                                       : by_hand;
  what += " gives it to the " + g + " group";
  // The change of group helps only its members, and a new membership takes effect at the next
  // login.
  if (!platform::InGroup(g)) what += ", then add your user to it (sudo usermod -aG " + g + " $USER) and log in again";
  return Message(device, what, "permission denied; the port belongs to root");
}

}  // namespace

bool UdevRuleCovers(const std::string& usb_id) {
  // The vendor is the part before the colon; without a colon the whole text is compared. The match
  // is exact, so the hex letters must be lower case, and an empty id is not covered.
  const std::string vendor = usb_id.substr(0, usb_id.find(':'));
  for (const char* covered : {"0403", "067b", "1a86", "10c4"}) {
    if (vendor == covered) return true;
  }
  return false;
}

PortMessage PermissionMessage(const platform::DeviceFacts& facts) {
  if (facts.may_open) return {};
  // A group that may open the port comes first, since joining it needs no change to the device. An
  // empty message, returned above, means there is nothing to do.
  if (!facts.group_that_may_open.empty()) return JoinGroup(facts.path, facts.group_that_may_open);
  if (facts.root_only) return RootsAlone(facts.path, facts);
  return Message(facts.path, "permission denied", "permission denied");
}

std::string DaemonAdvice(const platform::PortDaemon& daemon) {
  const std::string who = daemon.name + " (pid " + std::to_string(daemon.pid) + ")";
  if (daemon.name == "ModemManager") {
    return who + " probes new serial ports and may take the adaptor or send it bytes: the "
                 "package's udev rule tells it to leave USB adaptors alone; or stop it (sudo "
                 "systemctl stop ModemManager)";
  }
  if (daemon.name == "brltty") {
    return who + " claims USB serial adaptors that it mistakes for braille displays (CH340, CP210x): "
                 "unless a braille display is in use, remove it (sudo apt remove brltty)";
  }
  return who + " may take serial ports";
}

PortMessage OpenFailureMessage(const std::string& device, const platform::OpenError& error) {
  if (error.code == EACCES && !error.group.empty()) return JoinGroup(device, error.group);
  // RootsAlone needs the port's mode and USB id, which LookAtDevice fetches here.
  if (error.code == EACCES && error.root_only) return RootsAlone(device, platform::LookAtDevice(device));
  if (error.code == EBUSY && !error.holder.empty())
    return Message(device, error.reason, "in use by " + error.holder);
  if (Missing(error.code)) {
    const std::string head = "not found; ";
    // The 4 are the spaces and the ": " that WindowText adds. For /dev/ttyUSB0 that makes 12 + 4 +
    // 11 = 27 taken, and after the 14 of "serial ports: " 17 remain for names.
    PortList ports = PortsHere(Devices(platform::FindSerialPorts()), device.size() + 4 + head.size());
    return Message(device, error.reason + "; " + ports.line, head + ports.window);
  }
  return Message(device, error.reason, error.reason);
}

PortMessage DisconnectedMessage(const std::string& device) {
  return Message(device, "the adaptor was disconnected", "the adaptor was disconnected");
}

PortMessage CloseFailureMessage(const std::string& device, const std::string& why) {
  PortMessage m = Message(device, why, why);
  // The reason names what was not kept; the window may have no room for the
  // device too.
  const std::string shown = platform::VisibleText(why);
  // A reason of up to 56 characters stands alone between its two spaces; a longer one keeps the
  // text Message made, cut from the left where needed.
  if (shown.size() + 2 <= kMessageRoom) m.window = WindowLine(shown);
  return m;
}

std::optional<std::string> AutoDevice(PortMessage& why) {
  std::vector<platform::SerialPortInfo> ports = platform::FindSerialPorts();
  std::vector<std::string> usb;
  for (const auto& port : ports) {
    // A port without a USB id is never chosen, but it still appears in the list when no USB port
    // is found.
    if (!port.usb_id.empty()) usb.push_back(port.device);
  }
  if (usb.size() == 1) return usb.front();
  const std::string auto_name(kAutoDevice);
  if (usb.empty()) {
    const std::string head = "no USB serial port; ";
    PortList others = PortsHere(Devices(ports), auto_name.size() + 4 + head.size());
    why = Message(auto_name, "no USB serial port found; " + others.line, head + others.window);
    return std::nullopt;
  }
  std::string count = std::to_string(usb.size()) + " USB serial ports";
  // Here 4 is WindowText's share and 2 the ": " after the count. Two ports give 58 - (4 + 4 + 18 +
  // 2) = 30 for the names.
  const std::size_t room = kMessageRoom - (auto_name.size() + 4 + count.size() + 2);
  why = Message(auto_name, count + ", name one: " + Names(usb), count + ": " + ShortNames(usb, room));
  return std::nullopt;
}

}  // namespace kb
