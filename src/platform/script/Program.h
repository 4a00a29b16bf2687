#pragma once
// A compiled script: it owns every node, type, routine and class it made.
#include "Nodes.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace script {

struct Block;

// What the host offers to the compiler: names outside the script (form
// components, library constants and routines), resolved when first met.
struct HostScope {
    virtual ~HostScope() = default;
    // A global name: returns an expression, or nullptr when the host does not know it.
    virtual Expr* Resolve(const std::string& name, std::vector<Expr*>* args, bool hasArgs) { (void)name; (void)args; (void)hasArgs; return nullptr; }
    // The names of a "uses" clause, each once; false when the unit is unknown.
    virtual bool Uses(const std::string& lowerName) { (void)lowerName; return false; }
    // Whether a name is a class of the host (declares variables of that class).
    virtual bool IsClassName(const std::string& lowerName) { (void)lowerName; return false; }
};

struct Program {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;
    std::vector<std::unique_ptr<ClassDef>> classes;
    std::vector<TypeP> globalTypes;
    std::unordered_map<std::string, Routine*> routineByName;   // top-level, lower-case
    std::unordered_map<std::string, int> globalByName;         // lower-case -> slot
    std::vector<std::string> uses;
    Block* main = nullptr;
    HostScope* host = nullptr;
    bool hasMainBlock = false;
};

} // namespace script
