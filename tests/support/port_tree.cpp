/*
 * Lays out the /sys and /dev entries of serial ports as directories, small files and relative
 * symbolic links in a temporary tree. A port's device directory comes first, then its attributes
 * and driver link, the class entry that points back to the device, and the entry under dev/. The
 * number of "../" steps in a link must match the depth of the directory that holds it.
 */
#include "support/port_tree.h"

namespace kb::test {

namespace fs = std::filesystem;

void PortTree::Link(const std::string& rel, const std::string& target) const {
  // create_symlink does not make the link's parent directories, and it throws when the name exists
  // already.
  fs::create_directories((tree_ / rel).parent_path());
  fs::create_symlink(target, tree_ / rel);
}

void PortTree::Node(const std::string& name, const std::string& target) const {
  if (target.empty()) {
    tree_.File("dev/" + name);
  } else {
    Link("dev/" + name, target);
  }
}

void PortTree::UsbPort(const std::string& name, const std::string& driver,
                       const std::string& vendor_product, const std::string& product,
                       const std::string& node, const std::string& by_id,
                       const std::string& by_path) const {
  const std::string usb = "sys/devices/pci0000:00/usb1/1-" + name;
  const std::string tty_device = usb + "/1-" + name + ":1.0/" + name;
  tree_.Dir(tty_device);
  tree_.File(usb + "/idVendor", vendor_product.substr(0, 4) + "\n");
  tree_.File(usb + "/idProduct", vendor_product.substr(5) + "\n");
  tree_.File(usb + "/product", product + "\n");
  // The device directory is seven names deep, so six steps up reach sys/.
  Link(tty_device + "/driver", "../../../../../../bus/usb-serial/drivers/" + driver);
  // substr(4) drops "sys/", since three steps up from the class entry are already there.
  Link("sys/class/tty/" + name + "/device", "../../../" + tty_device.substr(4));
  Node(name, node);
  if (!by_id.empty()) Link("dev/serial/by-id/" + by_id, "../../" + name);
  if (!by_path.empty()) Link("dev/serial/by-path/" + by_path, "../../" + name);
}

void PortTree::BuiltInPort(const std::string& name, bool without_uart) const {
  // For "ttyS1" the digit gives 00:01, and from it the port 00:01:0 and the port device 00:01:0.0.
  const std::string ctrl = "sys/devices/pnp0/00:0" + name.substr(4);
  const std::string port = ctrl + "/" + ctrl.substr(ctrl.rfind('/') + 1) + ":0";
  const std::string port_device = port + "/" + port.substr(port.rfind('/') + 1) + ".0";
  tree_.Dir(port_device);
  Link(ctrl + "/driver", "../../../bus/pnp/drivers/serial");
  Link(ctrl + "/subsystem", "../../../bus/pnp");
  Link(port + "/driver", "../../../../bus/serial-base/drivers/ctrl");
  Link(port + "/subsystem", "../../../../bus/serial-base");
  Link(port_device + "/driver", "../../../../../bus/serial-base/drivers/port");
  Link(port_device + "/subsystem", "../../../../../bus/serial-base");
  Link("sys/class/tty/" + name + "/device", "../../../" + port_device.substr(4));
  tree_.File("sys/class/tty/" + name + "/type", without_uart ? "0\n" : "4\n");
  Node(name, "");
}

void PortTree::VirtualTerminal(const std::string& name) const {
  tree_.Dir("sys/class/tty/" + name);
  Node(name, "");
}

}  // namespace kb::test
