// scripts/windows-installer with a code-signing certificate (VORLAN_SIGN_PKCS12): the programs,
// the DLLs and the packages are signed with it; without one nothing is signed.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_prefix.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDir;
using testing_support::SourceDir;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::WindowsArch;

ProgramResult Sh(const std::string& script, const std::string& dir) {
  return RunProgram("/bin/sh", {"-c", script}, "", dir);
}

ProgramResult MakePackages(const std::string& out, const std::string& certificate) {
  std::vector<std::string> args = {"VORLAN_WIN32_BIN=" + testing_support::WindowsBinDir(WindowsArch::X86),
                                   "VORLAN_WIN64_BIN=" + testing_support::WindowsBinDir(WindowsArch::X64)};
  if (!certificate.empty()) {
    args.push_back("VORLAN_SIGN_PKCS12=" + certificate);
    args.push_back("VORLAN_SIGN_PASSWORD=till");
  }
  args.insert(args.end(), {SourceDir() + "/scripts/windows-installer", BuildDir(), out});
  return RunProgram("/usr/bin/env", args);
}

// Whether osslsigncode finds a signature by the certificate in `file`.
bool SignedBy(const std::string& file, const std::string& certificate) {
  return RunProgram("/usr/bin/osslsigncode", {"verify", "-CAfile", certificate, "-in", file}).exitCode == 0;
}

TEST(InstallerSigning, WithACertificateEveryProgramDllAndPackageIsSignedWithoutOneNothing) {
  if (testing_support::WindowsPartSkipped()) GTEST_SKIP() << "VORLAN_SKIP_WINDOWS=1";
  testing_support::TempDir dir;
  // A self-signed code-signing certificate, as a chain's own certificate authority would issue.
  const ProgramResult made = Sh(
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=VorlanCD-test -addext extendedKeyUsage=codeSigning "
      "-keyout key.pem -out cert.pem && openssl pkcs12 -export -inkey key.pem -in cert.pem -passout pass:till -out "
      "cert.p12",
      dir.Path());
  ASSERT_EQ(made.exitCode, 0) << made.err;

  for (const bool signing : {true, false}) {
    SCOPED_TRACE(signing ? "signed" : "unsigned");
    const std::string out = dir.File(signing ? "signed" : "unsigned");
    const ProgramResult r = MakePackages(out, signing ? dir.File("cert.p12") : "");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const std::string arch : {"x64", "x86"}) {
      const std::string msi = out + "/vorlancd-1.0.1-" + arch + ".msi";
      EXPECT_EQ(SignedBy(msi, dir.File("cert.pem")), signing) << msi;
      const std::string files = out + "/files-" + arch;
      fs::create_directories(files);
      ASSERT_EQ(RunProgram("/usr/bin/msiextract", {"-C", files, msi}).exitCode, 0);
      int programs = 0;
      for (const auto& e : fs::recursive_directory_iterator(files)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".exe" && ext != ".dll") continue;
        ++programs;
        EXPECT_EQ(SignedBy(e.path().string(), dir.File("cert.pem")), signing) << e.path();
      }
      EXPECT_EQ(programs, arch == "x64" ? 6 : 4);
    }
  }
}

}  // namespace
