#pragma once
// Inside the data layer: the direct writer of a dataset ends when the dataset closes.
class TZAbstractRODataset;

namespace data {
// Ends the direct writer working on `ds`, if there is one (its rows stay).
void EndDirectInsert(const TZAbstractRODataset* ds);
} // namespace data
