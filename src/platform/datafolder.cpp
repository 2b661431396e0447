#include "platform/datafolder.h"

namespace zrm::datafolder {

bool create(const QString &, QString *) { return false; }

} // namespace zrm::datafolder
