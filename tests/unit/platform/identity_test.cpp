#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kb::platform {
namespace {

TEST(Identity, TheUserAndTheMachineAsTheSystemNamesThem) {
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(ThisUser(), me->pw_name);
  EXPECT_EQ(UserName(0), "root");
  // A number the password database does not know stays a number.
  EXPECT_EQ(UserName(4000000000u), "4000000000");
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(HostName(), host);
}

}  // namespace
}  // namespace kb::platform
