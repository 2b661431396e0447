#pragma once
// Inter-club points of one race: for every club, the movements that score for
// it by the method of the race settings get their points in `p_tipo6t`.
//
//   auto in = zrm::interclub::Input::fromStore();    // xyzano, xyznumero, ztipoprova,
//                                                    // tconfig_inter, tconfig_q_tipo6
//   zrm::interclub::calitot(db, in);                 // on tmov
//   zrm::interclub::calitotz(db, "N ", in);          // on the zone's tmovn
//
// progress (optional) hears the work done against the work in all (movements read,
// walked and written), on the caller's thread; it must not touch the tables.
//
// Methods: "1" the club's N best pigeons (tipo1 "S") with p_tipo1t; "2" its N best
// pigeons with designated-pigeon points, with p_tipo21t; "3" the race totals
// (p_tipo2t over tipo2 "S") of its N best competitors, summed on the club's first
// movement; "4" as "1" with as many pigeons as 6 % (types F, G) or 3 % of the
// pigeons the club sent, a fraction of 0.05 or more giving one more.
// The general run leaves out movements whose participa is "Z", the zone run
// those whose participa is "G"; the zone run tests p_tipo21g under method "2".
//
// Each run is one transaction and starts by setting p_tipo6t of every movement of
// the race to 0, so that a repeated run, or one after a change of method or N,
// never builds on earlier values. Points are exact (zrm::Decimal).
// False (with *error) and nothing written: a method other than "1" to "4", the
// general zone or an unsafe code given as a zone, a zone without its movement
// table, a database error. Best movements of a club: lowest place (lgpombo) first,
// movements without a place last, equal places in storage order. Equal totals
// under method "3": the lower member number first.
#include "progs/meter.h"

#include <QString>

namespace zrm {
class Db;
}

namespace zrm::interclub {

struct Input {
    qint64 ano = 0;            // xyzano
    qint64 numero = 0;         // xyznumero
    QString tipoProva;         // ztipoprova: "V", "M", "F", "G" (method "4" only)
    QString metodo;            // tconfig_inter: "1" to "4"
    qint64 quantidade = 0;     // tconfig_q_tipo6: N
    // From the public values of those names.
    static Input fromStore();
};

using Progress = progs::Progress;

// Method "4": the pigeons that score for a club that sent `sent` pigeons.
qint64 quota(qint64 sent, const QString &tipoProva);

bool calitot(Db &db, const Input &in, QString *error = nullptr, const Progress &progress = {});
bool calitotz(Db &db, const QString &zona, const Input &in, QString *error = nullptr,
              const Progress &progress = {});

} // namespace zrm::interclub
