// displayctl password: sets or checks the settings password kept in settings.ini.
// The password is read without echo on a terminal and never printed or written in the clear.
#include <iostream>
#include <string>
#include <vector>

#include "admin/core/password_store.h"
#include "platform/unicode_text.h"
#include "cli/command.h"
#include "cli/entered_password.h"
#include "cli/failure.h"
#include "cli/option_parser.h"
#include "cli/translate.h"
#include "platform/console.h"
#include "platform/crypto.h"
#include "platform/profile.h"
#include "platform/save_location.h"

namespace cli {
namespace {

constexpr char kPromptEnter[] = "Введите пароль: ";
constexpr char kPromptConfirm[] = "Подтверждение: ";

// A save that failed: the file it replaces (where a link beside displayctl leads), the
// system's reason, and the group whose members may save there when this user may not.
std::string SaveFailure(const std::string& path, const std::string& reason) {
  const platform::SaveLocation location = platform::InspectSaveLocation(path);
  if (location.notPermitted && !location.group.empty())
    return Fill(Tr("%1$s: %2$s: add the user to the group %3$s (usermod -aG %3$s USER, then log in again)"),
                {location.file, reason, location.group});
  return location.file + ": " + reason;
}

// Reads the settings file named by [--settings FILE] (default: settings.ini beside
// displayctl); false with the exit status in `status` after a usage error or a failed read.
bool OpenSettings(const std::vector<std::string>& args, platform::ProfileFile& settings, int& status) {
  OptionParser parser;
  std::string path;
  parser.Settings(path, Tr("--settings needs a file name"));
  parser.MostWords(0);
  std::vector<std::string> words;
  std::string error;
  if (!parser.Parse(args, words, error)) {
    status = UsageError(error);
    return false;
  }
  settings = platform::ProfileFile(path);
  if (settings.Reload(error)) return true;
  status = Fail(path + ": " + error);
  return false;
}

int Set(const std::vector<std::string>& args) {
  platform::ProfileFile settings("");
  int status = kExitOk;
  if (!OpenSettings(args, settings, status)) return status;
  std::string first, second;
  const platform::crypto::WipeOnExit wipeFirst(first);
  const platform::crypto::WipeOnExit wipeSecond(second);
  if (!platform::console::ReadSecretLine(kPromptEnter, first) ||
      !platform::console::ReadSecretLine(kPromptConfirm, second)) {
    return Fail(Tr("no password entered; nothing changed"));
  }
  if (first != second) return Fail("Пароли не совпадают!");
  // The window's entries are always Unicode text; keep the stored password enterable there.
  if (!platform::unicode::IsValidUtf8(first)) return Fail(Tr("the password is not UTF-8 text; nothing changed"));
  if (!admin::SetPassword(settings.Content(), first)) return Fail(Tr("no random salt could be made; nothing changed"));
  std::string error;
  if (!settings.Save(error)) return Fail(SaveFailure(settings.Path(), error));
  // Empty entries store no password: say so rather than that one was set.
  if (first.empty()) std::cout << Tr("The password was removed: the settings open without one.") << "\n";
  else std::cout << "Пароль установлен!\n";
  return kExitOk;
}

int Check(const std::vector<std::string>& args) {
  platform::ProfileFile settings("");
  int status = kExitOk;
  if (!OpenSettings(args, settings, status)) return status;
  const admin::StoredPassword stored = admin::ReadStoredPassword(settings.Content());
  if (!stored.IsSet()) {
    // The window opens without asking, so there is nothing to check.
    Tell(Tr("no password is set"));
    return kExitOk;
  }
  std::string entered;
  const platform::crypto::WipeOnExit wipeEntered(entered);
  if (!platform::console::ReadSecretLine(kPromptEnter, entered)) return Fail(Tr("no password entered"));
  if (!admin::PasswordMatches(stored, entered)) return Fail(Tr("the password does not match"));
  KeepInHashForm(settings, stored, entered);
  return kExitOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError(Tr("password needs a subcommand"));
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "set") return Set(rest);
  if (args[0] == "check") return Check(rest);
  return UsageError(Fill(Tr("unknown password subcommand \"%s\""), {args[0]}));
}

const CommandRegistrar registrar({
    "password",
    std::string("password set [--settings FILE]\t") + Tr("set the settings password (empty entries remove it)") +
        "\npassword check [--settings FILE]\t" + Tr("exit 0 when the entered password matches"),
    Run,
    std::string("--settings FILE\t") + Tr("the settings file (default: settings.ini beside displayctl, or in the settings folder of the installed package)") + "\n" +
        Tr("The password is read without echo on a terminal, else line by line from standard input."),
});

}  // namespace
}  // namespace cli
