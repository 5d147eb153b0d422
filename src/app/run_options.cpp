#include "app/run_options.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "app/command_line.h"
#include "product/constants.h"

namespace app {
namespace {

// Whether a switch takes a value: none, one after "=" or as the next
// argument, or one that only "=" gives.
enum class Takes { kNothing, kValue, kValueAfterEquals };

// One switch of the command line: its name, whether it takes a value, and
// what it sets in the options; false when the value does not fit it.
struct Switch {
  const char16_t* name;
  Takes takes;
  bool (*apply)(RunOptions& options, std::u16string&& value);
};

// Whole minutes from 1 to a day, in ASCII digits; none otherwise.
std::optional<std::uint32_t> Minutes(std::u16string_view text) {
  if (text.empty() || text.size() > 4) {
    return std::nullopt;
  }
  std::uint32_t minutes = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') {
      return std::nullopt;
    }
    minutes = minutes * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  if (minutes == 0 || minutes > product::kLongestWaitMinutes) {
    return std::nullopt;
  }
  return minutes;
}

bool SetWait(RunOptions& options, std::u16string&& value) {
  if (value.empty()) {
    options.waitMinutes = product::kDefaultWaitMinutes;
    return true;
  }
  options.waitMinutes = Minutes(value);
  return options.waitMinutes.has_value();
}

const Switch kSwitches[] = {
    {product::kUsageSwitches[0], Takes::kNothing,
     [](RunOptions& o, std::u16string&&) { return o.usage = true; }},
    {product::kUsageSwitches[1], Takes::kNothing,
     [](RunOptions& o, std::u16string&&) { return o.usage = true; }},
    {product::kStandardExitCodesSwitch, Takes::kNothing,
     [](RunOptions& o, std::u16string&&) {
       return o.standardExitCodes = true;
     }},
    {product::kLogSwitch, Takes::kValue,
     [](RunOptions& o, std::u16string&& path) {
       o.logPath = std::move(path);
       return true;
     }},
    {product::kDeleteAtRestartSwitch, Takes::kNothing,
     [](RunOptions& o, std::u16string&&) { return o.deleteAtRestart = true; }},
    {product::kWaitSwitch, Takes::kValueAfterEquals, SetWait},
};

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsSwitch(std::u16string_view argument) {
  return !argument.empty() &&
         std::u16string_view(product::kSwitchPrefixes).find(argument[0]) !=
             std::u16string_view::npos;
}

// The switch the argument names ("/LOG" or "/LOG=..."), and where its
// value after "=" starts (npos for none).
const Switch* Named(std::u16string_view argument, std::size_t& valueAt) {
  if (!IsSwitch(argument)) {
    return nullptr;
  }
  const std::size_t equals = argument.find(u'=');
  const std::u16string_view name = argument.substr(1, equals - 1);
  valueAt = equals == std::u16string_view::npos ? equals : equals + 1;
  const auto found =
      std::find_if(std::begin(kSwitches), std::end(kSwitches),
                   [&](const Switch& s) { return SameName(s.name, name); });
  return found == std::end(kSwitches) ? nullptr : &*found;
}

}  // namespace

RunOptions ParseCommandLine(std::u16string_view commandLine) {
  RunOptions options;
  options.commandLine = commandLine;
  const std::vector<std::u16string> arguments = ArgumentsOf(commandLine);
  std::vector<const Switch*> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::size_t valueAt = std::u16string_view::npos;
    const Switch* named = Named(arguments[i], valueAt);
    std::u16string value;
    std::size_t taken = 1;  // the arguments this one takes up
    bool given = named != nullptr &&
                 std::find(seen.begin(), seen.end(), named) == seen.end();
    if (named != nullptr && named->takes == Takes::kValue) {
      if (valueAt != std::u16string_view::npos) {
        value = arguments[i].substr(valueAt);
      } else if (i + 1 < arguments.size() && !IsSwitch(arguments[i + 1])) {
        value = arguments[i + 1];
        taken = 2;
      }
      given = given && !value.empty();
    } else if (named != nullptr && named->takes == Takes::kValueAfterEquals) {
      if (valueAt != std::u16string_view::npos) {
        value = arguments[i].substr(valueAt);
        given = given && !value.empty();  // "/Wait=" gives no value
      }
    } else if (valueAt != std::u16string_view::npos) {
      given = false;  // a flag given a value
    }
    if (given) {
      RunOptions applied = options;
      given = named->apply(applied, std::move(value));
      if (given) {
        seen.push_back(named);
        options = std::move(applied);
      }
    }
    if (!given) {
      for (std::size_t k = i; k < i + taken; ++k) {
        options.ignored.push_back(arguments[k]);
      }
    }
    i += taken - 1;
  }
  return options;
}

}  // namespace app
