// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/contacts.h"

namespace kv {

void listContacts(Game& /*g*/, char /*kind*/) {}

}  // namespace kv
