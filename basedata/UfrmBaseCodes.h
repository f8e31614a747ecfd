#pragma once
#include "families/codetable/CodeTableForm.h"

// The flat code-table windows of the goods and store data.

class TfrmBaseRemark : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseRemark(QWidget* parent = nullptr);
};

class TfrmStoreType : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmStoreType(QWidget* parent = nullptr);
};

class TfrmBaseSupplierLevel : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplierLevel(QWidget* parent = nullptr);
};

class TfrmBaseFy : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseFy(QWidget* parent = nullptr);
};

class TfrmBaseJies : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmBaseJies(QWidget* parent = nullptr);
};
