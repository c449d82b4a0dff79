// A command line described by a table of its options: each option's name, the
// kind of value it takes with its range or its choices, the modes that take it,
// its line of help and the field it fills. Reading the arguments (the value as
// the next argument or after "=", "--" ending the options), the range checks,
// the messages of a usage error and the help's list of options all come from
// the table, so an option is written once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"

enum class EOptionValue {
    kNone,    // a flag
    kText,    // any text
    kNumber,  // a whole number from nMin to nMax
    kRect,    // "L,T,R,B" with right and bottom exclusive, R greater than L and B than T
    kChoice,  // one of the choices, compared with A to Z folded; the setter gets its index
};

// An option's value as read: the text, and the number, the choice's index or
// the rectangle its kind makes of it.
struct COptionArg {
    const char* pszText = "";
    int32_t nNumber = 0;
    CRect rc;
};

struct CCommandLine;

struct COption {
    const char* pszName;  // "--rect"
    EOptionValue nValue;
    // What the value is called in the usage lines and the help ("L,T,R,B",
    // "DIR"); a choice's value is its choices joined by "|".
    const char* pszValueName;
    // A number's noun in a message ("a corner": "expects a corner from 0 to 3").
    const char* pszNoun;
    int32_t nMin, nMax;
    const char* const* ppszChoices;  // ended by nullptr
    unsigned nModes;                 // a mask of the modes that take it
    const char* pszHelp;             // nullptr: not listed in the help
    // Fills the field; false with strProblem for a value the option refuses
    // beyond its kind and range. nullptr: nothing to fill (the option is only
    // looked at as given).
    bool (*pfnSet)(CCommandLine& cmd, const COptionArg& arg, std::string& strProblem);
};

// The options that are given, by name, in the order they came.
class CGivenOptions {
public:
    bool Has(const char* pszName) const;
    void Add(const char* pszName);

private:
    std::vector<std::string> m_names;
};

// The value name as the usage lines and the help show it: pszValueName, or the
// choices joined by "|".
std::string OptionValueName(const COption& option);

// "--name VALUE" ("--name" for a flag).
std::string OptionSynopsis(const COption& option);

// Text with every "{--name}" replaced by that option's OptionSynopsis.
std::string ExpandOptionSynopses(const COption* pOptions, size_t nOptions, const char* pszTemplate);

// The help's list: one line per option of the mode that has a help text, its
// synopsis, the help and a number's range.
std::string OptionList(const COption* pOptions, size_t nOptions, unsigned nMode);

// True when "--help" (or "--help=...") comes before any "--".
bool AsksForHelp(int argc, char** argv);

// Reads argv[1..] for the mode: options into cmd through the table, every other
// argument ("-" among them, and all after "--") into positional. False with
// strError ("--name: what is wrong") for an unknown option, one of another mode
// (pszOtherMode says what: "needs --batch"), a missing or malformed value, a
// value out of range, a flag given a value, or a value the option's setter
// refuses.
bool ParseOptions(const COption* pOptions, size_t nOptions, unsigned nMode, const char* pszOtherMode, int argc,
                  char** argv, CCommandLine& cmd, CGivenOptions& given, std::vector<std::string>& positional,
                  std::string& strError);
