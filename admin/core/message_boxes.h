#pragma once
// The tool's message boxes, as a window model asks for them: modal, with one of the
// tool's fixed texts. A shell shows them with its framework; tests answer them.
#include <string>

namespace admin {

class MessageBoxes {
 public:
  enum class Answer { Yes, No, Cancel };

  virtual ~MessageBoxes() = default;
  // The error icon and one OK button.
  virtual void ShowError(const std::string& text) = 0;
  // The information icon and one OK button.
  virtual void ShowInformation(const std::string& text) = 0;
  // Yes, No and Cancel; the text is also the title. Closing the box counts as Cancel.
  virtual Answer AskYesNoCancel(const std::string& text) = 0;
};

}  // namespace admin
