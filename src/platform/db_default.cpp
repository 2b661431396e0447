// The default data folder, kept apart so that code which always names its
// folder (tests, tools) does not need the paths unit.
#include "platform/db.h"
#include "platform/paths.h"

namespace zrm {

Db::Db() : Db(paths::dataFolder()) {}

} // namespace zrm
