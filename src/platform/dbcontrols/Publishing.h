#pragma once
// Describing a data-aware class: the published properties of the plain
// control it extends, with its own merged in by name, the way the classic
// library lists them.
#include "platform/rtti/ClassInfo.h"

#include <algorithm>
#include <functional>

namespace dbcontrols {

// Virtual keys the controls look at.
inline constexpr int kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkPrior = 0x21, kVkNext = 0x22,
                     kVkEnd = 0x23, kVkHome = 0x24, kVkUp = 0x26, kVkDown = 0x28, kVkInsert = 0x2D,
                     kVkDelete = 0x2E, kVkF2 = 0x71;

template <class C>
void PublishWith(ClassBuilder<C>& b, const ::ClassInfo* from, std::initializer_list<const char*> skip,
                 const std::function<void(ClassBuilder<C>&)>& own)
{
    ::ClassInfo scratch(QStringLiteral("(own properties)"), nullptr, nullptr);
    ClassBuilder<C> sb(scratch);
    if (own) own(sb);
    auto key = [](const PropInfo* p) { return std::make_pair(p->Kind() == TypeKind::Method, p->name.toLower()); };
    std::vector<const PropInfo*> mine(scratch.Properties().begin(), scratch.Properties().end());
    std::sort(mine.begin(), mine.end(), [&](auto* x, auto* y) { return key(x) < key(y); });
    size_t k = 0;
    for (const PropInfo* p : from->Properties()) {
        if (std::any_of(skip.begin(), skip.end(), [&](const char* s) { return p->name == QLatin1String(s); }))
            continue;
        // The component's and control's own block (Name, Left, Top...) comes first, unsorted.
        const QString& where = p->declaredIn->Name();
        const bool head = where == QLatin1String("TComponent") || where == QLatin1String("TControl");
        if (!head)
            while (k < mine.size() && key(mine[k]) < key(p)) b.Add(*mine[k++]);
        b.Add(*p);
    }
    while (k < mine.size()) b.Add(*mine[k++]);
}

} // namespace dbcontrols
