#pragma once
// The statements the PostgreSQL store runs, prepared on every connection it opens, whether a
// thread waits on it or not, and what their parameters and rows hold.

#include <string>
#include <vector>

#include "server/postgres_connection.h"
#include "server/score_store.h"

namespace scores {

// "upsert" ($1: the rows from upsertRows), "find" ($1: an id) and "friends" ($1: idsAsJson);
// each gives rows of fb_id, username, points: "upsert" the rows it wrote, as it left them. Each
// row an upsert writes is also announced, on commit, on the channel of scoresChannelQuery().
const std::vector<PreparedStatement>& postgresStatements();

// The statement that names the channel on which the committed upserts are announced.
std::string scoresChannelQuery();
// The players an announcement tells of; none when the text is not one.
std::vector<Player> playersOfNotice(const std::string& payload);

// One row per id, as the uploads one after another would leave it: the latest name and the
// highest total, as the JSON array that "upsert" takes, in the order of the ids.
std::string upsertRows(const std::vector<Player>& players);

}  // namespace scores
