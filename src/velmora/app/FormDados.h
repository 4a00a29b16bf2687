#pragma once
// The shared data module: holds the database connection and the report
// settings every form uses. Not a window; it owns components only.
#include "platform/rtti/Component.h"

class TFormDados : public TComponent {
    VCL_DECLARE_CLASS(TFormDados)
public:
    explicit TFormDados(TComponent* owner = nullptr);
};

extern TFormDados* FormDados;
