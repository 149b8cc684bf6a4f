// Not yet built: placeholder bodies so the program links; the rules arrive with their own change.
#include "ui/orders.h"

namespace kv {

void orderCourse(Game& /*g*/) {}
void orderSpeed(Game& /*g*/) {}

}  // namespace kv
