#pragma once
// A PostgreSQL address as it may be shown, and what libpq and the database say made fit for the
// operator's log: one line, and no password in it. libpq quotes what it could not take, which may
// be the whole address ("... in URI: "postgresql://user:pw@[::1"") or the password alone ("invalid
// percent-encoded token: "pw%zz""), and runs its messages over several lines with a tab-indented
// hint; whatever it quotes, the password is hidden in every form it has in the address.

#include <string>
#include <string_view>
#include <vector>

namespace scores {

// The address with the password of its user part, of its query, or of a key=value string hidden.
std::string withoutPassword(const std::string& url);

// The passwords in the address as written and as libpq reads them (percent-decoded, unquoted):
// each form that a message could quote. Empty when the address holds none.
std::vector<std::string> passwordsIn(const std::string& url);

// `text` as one line of the log (every run of line breaks, tabs and spaces one space, none at
// either end), with the address shown without its password and any password of it hidden.
std::string databaseMessage(std::string_view text, const std::string& url);

}  // namespace scores
