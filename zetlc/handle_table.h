#pragma once
// The link objects behind the handles. A handle is a number that is never given out
// twice, so a handle kept after dl1 finds nothing instead of freed memory.
#include <memory>

#include "zetlc/link.h"

namespace zetlc {

// One link object: at most one open link, replaced by every opening.
struct LinkObject {
  std::unique_ptr<Link> link;
};

// A new object's handle; nullptr when it cannot be made.
void* CreateHandle();
// The object, kept alive for the caller; nullptr for an unknown handle.
std::shared_ptr<LinkObject> FindHandle(void* handle);
// Forgets the object (its link closes when the last user lets go); false when unknown.
bool DestroyHandle(void* handle);

}  // namespace zetlc
