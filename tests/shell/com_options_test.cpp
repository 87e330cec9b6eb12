// --com1 and --com2 on both command lines.
#include "shell/com_options.h"

#include <gtest/gtest.h>

#include "batch/batch_options.h"
#include "shell/options.h"

namespace tarno {
namespace {

TEST(ComOptions, NameTheDevicesAndAreNeverTakenForTheFile) {
    // Both spellings are covered: the device as the next argument and after an equals sign. The
    // first device starts with a slash as switches do, yet it must be taken as the value of
    // --com1.
    const std::vector<std::string_view> args{"--com1", "/dev/ttyUSB0", "prog.hex", "--com2=pty", "/S"};
    const CommandLine line = parseOptions(args);
    EXPECT_EQ(line.fileName, "prog.hex");
    EXPECT_EQ(line.com.path(ComPort::Com1), "/dev/ttyUSB0");
    EXPECT_EQ(line.com.path(ComPort::Com2), "pty");
    EXPECT_TRUE(line.link.swapCom);
    EXPECT_FALSE(commandLineError(line));
}

TEST(ComOptions, DefaultsAreTheFirstTwoSerialPorts) {
    const CommandLine line = parseOptions({});
    EXPECT_EQ(line.com.path(ComPort::Com1), "/dev/ttyS0");
    EXPECT_EQ(line.com.path(ComPort::Com2), "/dev/ttyS1");
    // The given flags tell a device named on the command line from a default path.
    EXPECT_FALSE(line.com.given[0] || line.com.given[1]);
}

TEST(ComOptions, WithoutADeviceTheCommandLineIsRefused) {
    // A device can be missing in two ways: the option is the last argument, or nothing follows its
    // equals sign. Both parsers must refuse both, the batch parser by returning no options and an
    // error text.
    for (const std::vector<std::string_view>& args : {std::vector<std::string_view>{"prog.hex", "--com1"},
                                                     std::vector<std::string_view>{"--com2=", "prog.hex"}}) {
        const auto error = commandLineError(parseOptions(args));
        ASSERT_TRUE(error) << args[0];
        EXPECT_NE(error->find("needs a device path or pty"), std::string::npos) << *error;
        const BatchParse batch = parseBatchOptions(args);
        EXPECT_FALSE(batch.options);
        EXPECT_NE(batch.error.find("needs a device path or pty"), std::string::npos) << batch.error;
    }
}

TEST(ComOptions, BatchModeTakesTheDevicesAndTheLinkSwitches) {
    // The switches come with a slash or a dash and in mixed case, after the file name and between
    // the options. hardwareArgument keeps the whole switch, prefix included.
    const std::vector<std::string_view> args{"--batch", "p.hex", "--com2", "pty", "/hard:9600", "-r", "/Swap"};
    const BatchParse parse = parseBatchOptions(args);
    ASSERT_TRUE(parse.options) << parse.error;
    EXPECT_EQ(parse.options->com.path(ComPort::Com2), "pty");
    EXPECT_TRUE(parse.options->com.given[1]);
    EXPECT_TRUE(parse.options->link.hardware);
    EXPECT_EQ(parse.options->link.hardwareArgument, "/hard:9600");
    EXPECT_TRUE(parse.options->link.reset);
    EXPECT_TRUE(parse.options->link.swapCom);
}

}  // namespace
}  // namespace tarno
