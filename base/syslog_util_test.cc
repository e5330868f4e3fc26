#include "base/syslog_util.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::base::internal::SendUnixSocketMessage;
using ::testing::ElementsAre;

class SyslogSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lw_syslogXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf " + directory_;
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // A socket of `type` bound to `path` ("@name": abstract).
  int Bind(int type, const std::string& path) {
    const int fd = socket(AF_UNIX, type, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address),
                   static_cast<socklen_t>(path.size() + 2)),
              0)
        << path;
    if (type == SOCK_STREAM) {
      EXPECT_EQ(listen(fd, 1), 0);
    }
    return fd;
  }

  static std::string Receive(int fd) {
    char buffer[256];
    const ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    return n < 0 ? "<nothing>" : std::string(buffer, n);
  }

  std::string directory_;
};

TEST_F(SyslogSocketTest, DatagramStreamAndAbstractSockets) {
  const std::string datagram_path = directory_ + "/dgram";
  const int datagram = Bind(SOCK_DGRAM, datagram_path);
  EXPECT_TRUE(SendUnixSocketMessage(datagram_path, "hello", false));
  EXPECT_EQ(Receive(datagram), "hello");
  close(datagram);

  const std::string stream_path = directory_ + "/stream";
  const int listener = Bind(SOCK_STREAM, stream_path);
  EXPECT_TRUE(SendUnixSocketMessage(stream_path, "over stream", true));
  const int connection = accept(listener, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  EXPECT_EQ(Receive(connection), std::string("over stream", 12));
  close(connection);
  close(listener);

  const std::string abstract_path =
      "@lw_syslog_test." + std::to_string(getpid());
  const int abstract = Bind(SOCK_DGRAM, abstract_path);
  EXPECT_TRUE(SendUnixSocketMessage(abstract_path, "abstract", false));
  EXPECT_EQ(Receive(abstract), "abstract");
  close(abstract);

  EXPECT_FALSE(SendUnixSocketMessage(directory_ + "/none", "x", false));
}

TEST_F(SyslogSocketTest, OverlongPathFailsWithoutASocket) {
  const std::string path = directory_ + "/" +
                           std::string(105 - directory_.size() - 1, 's');
  ASSERT_EQ(path.size(), 105u);
  const int before = dup(0);
  close(before);
  EXPECT_FALSE(SendUnixSocketMessage(path, "x", false));
  const int after = dup(0);
  close(after);
  EXPECT_EQ(before, after);  // no descriptor was left behind
}

TEST(ToolLogTest, InsertQuotesPlainStrings) {
  ToolLogProtoMap map;
  ToolLogProtoMapInsert(&map, "nested", "{ a: 1 }");
  ToolLogProtoMapInsert(&map, "quoted", "\"already\"");
  ToolLogProtoMapInsert(&map, "inner", "say \"hi\"\n");
  ToolLogProtoMapInsert(&map, "os", "LINUX");
  ToolLogProtoMapInsert(&map, "f", 1);
  ToolLogProtoMapInsert(&map, "f", 2);
  EXPECT_THAT(map["nested"], ElementsAre("{ a: 1 }"));
  EXPECT_THAT(map["quoted"], ElementsAre("\"already\""));
  EXPECT_THAT(map["inner"], ElementsAre("\"say \\\"hi\\\"\\n\""));
  EXPECT_THAT(map["os"], ElementsAre("LINUX"));

  ToolLogProtoMap numbers;
  ToolLogProtoMapInsert(&numbers, "f", 1);
  ToolLogProtoMapInsert(&numbers, "f", 2);
  EXPECT_EQ(base::internal::GetToolLogProtoString(numbers), " f:1 f:2");
  ToolLogProtoMap multiline;
  ToolLogProtoMapInsert(&multiline, "m", "{\na: 1\n}");
  EXPECT_EQ(base::internal::GetToolLogProtoString(multiline), " m:{ a: 1 }");
}

TEST(ToolLogTest, DefaultsFillWhatTheCallerLeftOut) {
  ToolLogProtoMap fields;
  ToolLogProtoMapInsert(&fields, "uid", 12345);
  const ToolLogProtoMap with_defaults =
      base::internal::AddDefaultsToProtoMap(fields);
  EXPECT_THAT(with_defaults.at("uid"), ElementsAre("12345"));
  EXPECT_THAT(with_defaults.at("language"), ElementsAre("\"cpp\""));
  EXPECT_THAT(with_defaults.at("logger"), ElementsAre("\"syslog_cpp\""));
  EXPECT_THAT(with_defaults.at("tool_type"), ElementsAre("\"cmdline\""));
  EXPECT_THAT(with_defaults.at("os"), ElementsAre("LINUX"));
  EXPECT_EQ(with_defaults.at("host_name").size(), 1u);
  EXPECT_EQ(with_defaults.at("log_timestamp").size(), 1u);
  EXPECT_EQ(with_defaults.size(), 7u);
  const std::string line = base::internal::GetToolLogProtoString(with_defaults);
  EXPECT_TRUE(absl::StartsWith(line, " host_name:\"")) << line;
  EXPECT_TRUE(absl::EndsWith(line, " uid:12345")) << line;
}

TEST(IsTimeToSyslogTest, OncePerIntervalInsideTheDirectory) {
  char pattern[] = "/tmp/lw_markersXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = std::string(pattern) + "/markers";
  using base::internal::IsTimeToSyslogInDirectory;
  EXPECT_TRUE(IsTimeToSyslogInDirectory(directory, "tool", 3600));
  EXPECT_FALSE(IsTimeToSyslogInDirectory(directory, "tool", 3600));
  EXPECT_TRUE(IsTimeToSyslogInDirectory(directory, "tool", -10));
  EXPECT_TRUE(IsTimeToSyslogInDirectory(directory, "other tool", 3600));

  EXPECT_TRUE(IsTimeToSyslogInDirectory(directory, "../escape", 3600));
  struct stat info;
  EXPECT_NE(stat((std::string(pattern) + "/escape").c_str(), &info), 0);
  EXPECT_EQ(stat((directory + "/.._escape").c_str(), &info), 0);

  // A directory with other permissions is refused.
  ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
  EXPECT_FALSE(IsTimeToSyslogInDirectory(directory, "new", 3600));
  // So is a symbolic link to a good one.
  const std::string link = std::string(pattern) + "/link";
  ASSERT_EQ(chmod(directory.c_str(), 0700), 0);
  ASSERT_EQ(symlink(directory.c_str(), link.c_str()), 0);
  EXPECT_FALSE(IsTimeToSyslogInDirectory(link, "new", 3600));

  const std::string name = "lw_syslog_test_" + std::to_string(getpid());
  EXPECT_TRUE(IsTimeToSyslog(name, 3600));
  EXPECT_FALSE(IsTimeToSyslog(name, 3600));
  const std::string marker = "/tmp/initquillon_syslog_dir." +
                             std::to_string(getuid()) + "/" + name;
  EXPECT_EQ(unlink(marker.c_str()), 0);
  ASSERT_EQ(system(("rm -rf " + std::string(pattern)).c_str()), 0);
}

}  // namespace
