// What reaches the log of a PostgreSQL address and of libpq's messages about it: one line, and no
// form of the password, whatever libpq quotes. libpq's texts are its own, got by asking it to
// connect (to nothing: a refused port on loopback, or an address it cannot read).

#include "server/postgres_address.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>

namespace {

std::string libpqSays(const std::string& address) {
    PGconn* c = PQconnectdb(address.c_str());
    std::string text = PQerrorMessage(c);
    PQfinish(c);
    return text;
}

TEST(PostgresAddress, EveryFormOfThePasswordIsHiddenAndEachMessageIsOneLine) {
    struct Case {
        std::string address;
        std::vector<std::string> forms;  // the password as written and as libpq reads it
        std::string shown;               // the address as it may be shown
    };
    const std::vector<Case> cases = {
        // libpq quotes the whole address it cannot read.
        {"postgresql://kalvorin:s3cret-pw@[::1:bad/kalvorin",
         {"s3cret-pw"},
         "postgresql://kalvorin:***@[::1:bad/kalvorin"},
        // Three lines: the reason, a tab-indented hint, an empty line.
        {"postgresql://kalvorin:s3cret-pw@127.0.0.1:1/kalvorin",
         {"s3cret-pw"},
         "postgresql://kalvorin:***@127.0.0.1:1/kalvorin"},
        // libpq quotes a password it cannot decode, as written.
        {"postgresql://kalvorin:s3cret%zz@127.0.0.1:1/k", {"s3cret%zz"}, ""},
        // A '?' or ':' is the password's own, up to the '@'.
        {"postgresql://kalvorin:s3%3F:c?ret@127.0.0.1:1/k",
         {"s3%3F:c?ret", "s3?:c?ret"},
         "postgresql://kalvorin:***@127.0.0.1:1/k"},
        // A '/' left unencoded: libpq finds no user part and quotes "se" as the port.
        {"postgresql://kal:se/cret@127.0.0.1:1/k",
         {"se/cret", "se", "cret"},
         "postgresql://kal:***@127.0.0.1:1/k"},
        // In the query, its keyword percent-encoded too.
        {"postgresql://k@127.0.0.1:1/k?sslmode=disable&pass%77ord=s3cret%21&connect_timeout=2",
         {"s3cret%21", "s3cret!"},
         "postgresql://k@127.0.0.1:1/k?sslmode=disable&pass%77ord=***&connect_timeout=2"},
        // A key=value string, bare or quoted with an escaped quote.
        {"host=127.0.0.1 port=1 password=s3cret-pw dbname=k",
         {"s3cret-pw"},
         "host=127.0.0.1 port=1 password=*** dbname=k"},
        {"host=127.0.0.1 port=1 password = 's3 cret\\'pw' dbname=k",
         {"s3 cret\\'pw", "s3 cret'pw"},
         "host=127.0.0.1 port=1 password = '***' dbname=k"},
    };
    for (const Case& c : cases) {
        if (!c.shown.empty()) {
            EXPECT_EQ(scores::withoutPassword(c.address), c.shown);
        }
        // libpq's text, and each form of the password quoted as another version might quote it.
        std::string text = libpqSays(c.address);
        ASSERT_NE(text, "") << c.address;
        for (const std::string& form : c.forms) text += "\n\t\"" + form + "\"\n";
        const std::string line = scores::databaseMessage(text, c.address);
        for (const std::string& form : c.forms) {
            EXPECT_EQ(line.find(form), std::string::npos) << line;
        }
        EXPECT_EQ(std::count_if(line.begin(), line.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                  0)
            << line;
        EXPECT_EQ(line.find("  "), std::string::npos) << line;
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    EXPECT_EQ(scores::databaseMessage("\n\t\n", "postgresql://k@h/k"), "no reason given");

    // An '@' left unencoded: libpq takes "p" for the password and asks for a host "ss@127.0.0.1"
    // (not asked here: that would be a name lookup).
    const std::string at = "postgresql://kal:p@ss@127.0.0.1:1/k";
    EXPECT_EQ(scores::withoutPassword(at), "postgresql://kal:***@127.0.0.1:1/k");
    const std::string line = scores::databaseMessage(
        "cannot open " + at + ": could not translate host name \"ss@127.0.0.1\" to address", at);
    for (const char* form : {"p@ss", "ss@"}) EXPECT_EQ(line.find(form), std::string::npos) << line;
}

}  // namespace
