#pragma once
// The listing and map forms of the club's money: lcp_g (movement listing),
// lcp_c (totals by code), lmod22 (Modelo 22 support map), anexo2 (treasury
// map) and anexo2_seg (the older treasury map, which nothing opens).
#include "forms/ledger/selection.h"

namespace zrm::ledger {


class LcpGForm : public SelectionForm {
    Q_OBJECT
public:
    LcpGForm();
protected:
    void print() override;
};

class LcpCForm : public SelectionForm {
    Q_OBJECT
public:
    LcpCForm();
protected:
    void print() override;
};

class Lmod22Form : public SelectionForm {
    Q_OBJECT
public:
    Lmod22Form();
protected:
    void print() override;
};

class Anexo2Form : public SelectionForm {
    Q_OBJECT
public:
    explicit Anexo2Form(bool older = false);
protected:
    void print() override;
private:
    bool older_;
};

class Anexo2SegForm : public Anexo2Form {
    Q_OBJECT
public:
    Anexo2SegForm() : Anexo2Form(true) {}
};

} // namespace zrm::ledger
