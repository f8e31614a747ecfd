#pragma once

namespace schema {

// The stock procedures hand the installer their posting again of every stock row from the
// audited documents, which the upgrade to the version that replays the stock runs once.
void stockRepostBy(void (*repost)());

}
