#pragma once
// The current design surface; empty until the project window makes one.
class TFormForma;

extern TFormForma* FormForma;
