// The module numbers of the report: the runtime's own table and the one a
// program hands over, matched against the compilers' source file names.
#include <gtest/gtest.h>

#include <cstdint>

#include "modules.h"
#include "rt/failure.h"

namespace {

constexpr rt::Module programModules[] = {
    {0x0010, "quorvel/main.cpp"},
    {0x0015, "quorvel/areareport.cpp"},
};

struct Case {
  const char* file;
  std::uint16_t number;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file;
}

class ModuleNumber : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { rt::setProgramModules(programModules); }
  void TearDown() override { rt::setProgramModules({}); }
};

TEST_P(ModuleNumber, IsTheNumberOfTheFile) {
  EXPECT_EQ(rt::moduleNumber(GetParam().file), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Files, ModuleNumber,
                         testing::Values(
                             // The runtime's own files, whatever the program.
                             Case{"/src/bbs/runtime/failure.cpp", 0x0001},
                             Case{"/src/bbs/runtime/diagnostic.cpp", 0x0007},
                             // The program's, as an absolute path, a relative one, or with
                             // Windows separators.
                             Case{"/src/bbs/quorvel/main.cpp", 0x0010},
                             Case{"quorvel/areareport.cpp", 0x0015},
                             Case{"C:\\src\\bbs\\quorvel\\areareport.cpp", 0x0015},
                             // A name that only ends like a known one is not it.
                             Case{"/src/bbs/myquorvel/main.cpp", 0x0000},
                             Case{"/src/bbs/quorvel/xmain.cpp", 0x0000},
                             // Files of no table: another program's, a test's.
                             Case{"/src/bbs/pellucid/main.cpp", 0x0000},
                             Case{"/src/bbs/tests/runtime/runtime_child.cpp", 0x0000}));

TEST(ModuleNumbers, WithoutAProgramTableOnlyTheRuntimeIsKnown) {
  rt::setProgramModules({});
  EXPECT_EQ(rt::moduleNumber("/src/bbs/runtime/textfile.cpp"), 0x0002);
  EXPECT_EQ(rt::moduleNumber("/src/bbs/quorvel/main.cpp"), 0x0000);
}

// A library that the program links (the check library) adds its own table:
// its files then have their numbers, whatever the program's table.
TEST(ModuleNumbers, ALibraryTableCountsOnceAdded) {
  static constexpr rt::Module library[] = {{0x0101, "check/checkrun.cpp"}};
  EXPECT_EQ(rt::moduleNumber("/src/bbs/check/checkrun.cpp"), 0x0000);
  rt::addLibraryModules(library);
  rt::addLibraryModules(library);
  rt::setProgramModules(programModules);
  EXPECT_EQ(rt::moduleNumber("/src/bbs/check/checkrun.cpp"), 0x0101);
  EXPECT_EQ(rt::moduleNumber("/src/bbs/quorvel/main.cpp"), 0x0010);
  EXPECT_EQ(rt::moduleNumber("/src/bbs/runtime/failure.cpp"), 0x0001);
  rt::setProgramModules({});
}

}  // namespace
