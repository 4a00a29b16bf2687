#pragma once

namespace dbcontrols {
// Registers the data-aware controls and the charts with the class registry; twice is harmless.
void RegisterDbControlClasses();
} // namespace dbcontrols
