#include "translating/native_app/dictionary/lookupcache.h"

#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::native_app::mergeddict {

void LookupCacheDeleter::operator()(LookupCache* cache) const { delete cache; }

std::unique_ptr<LookupCache, LookupCacheDeleter> NewLookupCache() {
  return std::unique_ptr<LookupCache, LookupCacheDeleter>(new LookupCache());
}

}  // namespace translating::native_app::mergeddict
