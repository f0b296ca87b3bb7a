// The names in a folder, for tests that look at what a run left behind.
#pragma once

#include <dirent.h>

#include <set>
#include <string>

namespace cs::testing {

// Every entry of `folder` but "." and "..", sorted; none if it cannot be read.
inline std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

}  // namespace cs::testing
