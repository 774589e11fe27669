#pragma once
// displayctl's own messages in the user's language. Every text of ours that a person reads
// goes through Tr(); the texts the display system itself defines (the driver's and the
// display's Russian messages) are printed as they stand and never go through it.
namespace cli {

// The translation of `english` for the current locale, or `english` itself when there is none.
const char* Tr(const char* english);

}  // namespace cli
