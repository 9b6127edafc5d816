// What both back ends of run_program share: the child's environment.
#include <algorithm>
#include <cctype>

#include "support/run_program.h"

namespace test_support {

std::vector<std::string> merged_environment(std::vector<std::string> current, const std::vector<std::string>& env,
                                            bool names_ignore_case) {
    for (const std::string& entry : env) {
        // The name keeps its '=' so that "PATH=x" matches "PATH=..." but not "PATHEXT=...", which
        // a bare "PATH" prefix would also match.
        const std::string name = entry.substr(0, entry.find('=') + 1);  // with its '='
        auto same_name = [&](const std::string& e) {
            return e.size() >= name.size() && std::equal(name.begin(), name.end(), e.begin(), [&](char a, char b) {
                       return names_ignore_case ? std::toupper(static_cast<unsigned char>(a)) ==
                                                      std::toupper(static_cast<unsigned char>(b))
                                                : a == b;
                   });
        };
        // Every earlier entry of that name is removed, including ones this loop added from env, so
        // the last entry for a name in env is the one that stays, at the end of the list.
        current.erase(std::remove_if(current.begin(), current.end(), same_name), current.end());
        current.push_back(entry);
    }
    return current;
}

}  // namespace test_support
