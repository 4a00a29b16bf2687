#pragma once
// Compiles a script only to find its first error, on any thread: an editor
// checks the text while the user types without holding up the window. The
// names of the form's components are taken once, on the thread that owns
// them; the libraries are loaded afresh for every check.
#include <QStringList>

#include <string>

namespace script {

struct CheckResult {
    bool ok = true;
    int line = 0, col = 0;   // of the first error, 1-based
    std::string message;
};

class SourceChecker {
public:
    // Call on the thread that owns the components; `componentNames` are the
    // names the script reaches (the form itself and what it owns).
    explicit SourceChecker(const QStringList& componentNames);
    // Safe on any thread, several at once.
    CheckResult Check(const std::string& source) const;

private:
    QStringList names_;   // lower-case
};

} // namespace script
