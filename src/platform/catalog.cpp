/*
 * Holds the database layout as data and converts values to and from the form the columns store.
 * build() composes the list of tables from small column and tag helpers, tables() keeps that one
 * list for the whole run, and find(), column() and tag() look things up in it without regard to
 * case. The Column methods turn a definition into SQL text and fromSql() reads that text back, so
 * the two must change together. toStorage() checks and converts a value on its way to a column,
 * and fromStorage() undoes the conversion on reading. Both choose by the column's kind, so a new
 * kind needs a branch in each of them and in the Column methods.
 */
#include "platform/catalog.h"
#include "platform/decimal.h"

#include <QRegularExpression>

namespace zrm::catalog {

namespace {

namespace K = keys::sql;

// For text, the width is also the length values are padded to, so it shows up in the declared
// type, the default and every value read back.
Column c(const char *name, int width) { return {QString::fromLatin1(name), Kind::C, width, 0}; }
// The width is followed by the decimals, which decide how the number is held: with none it is a
// plain integer, with some it is a Decimal in memory and a whole count of its smallest units in
// the database.
Column n(const char *name, int width, int decimals = 0) { return {QString::fromLatin1(name), Kind::N, width, decimals}; }
// Dates, logicals, memos and pictures carry no size, so their width and decimals stay 0 and must
// not be used as limits.
Column d(const char *name) { return {QString::fromLatin1(name), Kind::D, 0, 0}; }
// No table below declares a logical column, hence the attribute against an unused-function
// warning; the conversions still handle the kind.
[[maybe_unused]] Column l(const char *name) { return {QString::fromLatin1(name), Kind::L, 0, 0}; }
Column m(const char *name) { return {QString::fromLatin1(name), Kind::M, 0, 0}; }
Column g(const char *name) { return {QString::fromLatin1(name), Kind::G, 0, 0}; }
// The key is kept as SQL text, which is what upgradeNameTags searches to find the tags that depend
// on the collation; a key changed here therefore also changes which indexes it considers.
Tag tag(const char *name, const K::Expr &key) { return {QString::fromLatin1(name), key}; }
// A tag that walks the rows in storage order (a buffer read back as it was written).
Tag storageTag(const char *name) { return {QString::fromLatin1(name), K::Expr{}}; }

// The columns of a movement of a race; the zones' own copies share them.
QList<Column> tmovColumns()
{
    QList<Column> cols = {
        n("ano", 4), n("numero", 3), c("zona", 2), n("associacao", 2), c("colectivid", 3), n("concorre", 5),
        c("anilha", 10),
        c("oficial", 1), c("participa", 1), c("tipo1", 1), c("tipo2", 1), c("tipo3", 1), c("tipo4", 1),
        c("tipo5", 1), c("tipo6", 1), c("tipo7", 1),
        n("enviados", 5), n("designados", 5), n("envb", 5), n("desb", 5), n("lgpombo", 5), n("lbpombo", 5),
        c("horasolta", 8), c("horacheg", 8), c("tempovoo", 8),
        n("media", 12, 4), n("distancia", 12, 3), n("av_at", 5),
        n("diasprova", 2), c("relog_ini", 8), c("relog_fim", 8), n("correcao", 8, 2), n("c_geral", 12, 4),
        c("tt_relogio", 8), n("premio", 12, 2),
    };
    // These names are spelled out because they follow no regular pattern: type 4 has g, z and t,
    // type 6 only t, types 7 and 8 only g. All twelve share one format, so points can be copied
    // from one to another without rescaling.
    for (const char *p : {"p_tipo1g", "p_tipo1t", "p_tipo2g", "p_tipo2t", "p_tipo21g", "p_tipo21t", "p_tipo4g",
                          "p_tipo4z", "p_tipo4t", "p_tipo6t", "p_tipo7g", "p_tipo8g"})
        cols << n(p, 12, 3);
    return cols;
}

// Used for tmov and for bkmovs, so both offer the same tag names. Their indexes do not collide
// because Tag::indexName puts the table's name in front.
QList<Tag> tmovTags()
{
    // The order of the pieces decides which rows lie together. Three of the keys begin with the
    // race, while tmov_tco begins with the club and so brings one club's movements together across
    // races. In tmov_lg, place 1 gives 99998 and place 2 gives 99997, so the better place sorts
    // later; place 0 gives four spaces and a 0, which sorts before them.
    return {
        tag("tmov", K::chave_concurso("ano", "numero") + K::chave_concorrente("associacao", "colectivid", "concorre")),
        tag("tmov_con", K::chave_concurso("ano", "numero") + K::chave_clube("associacao", "colectivid") +
                            K::str("concorre", 5)),
        tag("tmov_tco", K::chave_clube("associacao", "colectivid") + K::chave_concurso("ano", "numero")),
        // Ranking: the best-placed movement (lowest place) is the last entry of a race and
        // club; a movement without a place (0) comes first.
        tag("tmov_lg", K::chave_concurso("ano", "numero") + K::chave_clube("associacao", "colectivid") +
                           K::Expr{QStringLiteral("printf('%5d', CASE WHEN \"lgpombo\" > 0 THEN 99999 - \"lgpombo\" ELSE 0 END)"), 5}),
    };
}

// Championship columns of a competitor table (the register and the zones' copies).
QList<Column> championshipColumns()
{
    // Shared by tconcorr and bkconc: a column added here appears in both, which keeps the zone
    // copy able to hold what the register holds.
    QList<Column> cols;
    // Gives lugarv, lugarm, lugarf, lugarg and lugart. The pointer from qPrintable lives only
    // until the end of the full expression, which is enough because n() and c() copy the name into
    // a QString at once.
    for (const char *t : {"v", "m", "f", "g", "t"})
        cols << n(qPrintable(QStringLiteral("lugar%1").arg(QLatin1String(t))), 5);
    for (const char *t : {"v", "m", "f", "g", "t"})
        cols << n(qPrintable(QStringLiteral("pontos%1").arg(QLatin1String(t))), 12, 3);
    // A progress text: "Até à prova " + year + "/" + a three-digit race number + " - "
    // + a 40-character race name is 63 characters.
    for (const char *t : {"v", "m", "f", "g", "t"})
        cols << c(qPrintable(QStringLiteral("final%1").arg(QLatin1String(t))), 63);
    // This group alone has a sixth member, mediad; there is no matching lugard, pontosd or finald.
    for (const char *t : {"v", "m", "f", "g", "t", "d"})
        cols << n(qPrintable(QStringLiteral("media%1").arg(QLatin1String(t))), 12, 4);
    for (int i = 1; i <= 4; ++i)
        cols << n(qPrintable(QStringLiteral("lugar%1").arg(i)), 5);
    for (int i = 1; i <= 4; ++i)
        cols << n(qPrintable(QStringLiteral("nlugar%1").arg(i)), 5);
    cols << n("totalg", 5) << n("totalgd", 5) << n("classg", 5) << n("classgd", 5);
    return cols;
}

// Each entry gives a name, the columns and the tags; an empty last list means a table without any
// tag. Where a key piece states a width, it repeats the width of its column, as with nome at 40 in
// colect and in its tag colect_a, so a column that is widened needs its keys changed too.
QList<TableDef> build()
{
    QList<TableDef> t;

    // Set-up of the club.
    t << TableDef{"socio",
                  {n("codigo", 5), c("nome", 39), c("morada_1", 39), c("morada_2", 38), n("cod_post1", 4),
                   c("cod_post2", 3), c("localidade", 40), c("telefone", 15), c("fax", 15), c("email", 40),
                   c("imagem", 254), c("imp_i", 1)},
                  {}};
    // senha holds an Argon2id hash string (crypto_pwhash_str: up to 128 bytes), never the password.
    t << TableDef{"user", {c("utilizador", 8), c("senha", 128)}, {}};
    t << TableDef{"i_param",
                  {c("nxr_user", 40), c("nxr_pass", 40), c("nxr_prox", 40), c("nxr_port", 40), c("tlw_user", 40),
                   c("tlw_pass", 40), c("tlw_prox", 40), c("tlw_port", 40), c("nxr_userh", 40), c("nxr_passh", 40),
                   c("nxr_proxh", 40), c("nxr_porth", 40)},
                  {}};
    // cod_post2 is a number here but text in socio, colect, tconcorr and bksinc. Code that moves
    // an address between them has to convert it, since toStorage refuses an integer for a text
    // column.
    t << TableDef{"associ",
                  {n("codigo", 2), c("nome", 50), c("morada_1", 40), c("morada_2", 40), n("cod_post1", 4),
                   n("cod_post2", 3), c("localidade", 30), c("telefone", 15), c("fax", 15), c("email", 40)},
                  {tag("associ", K::str("codigo", 2)), tag("associ_a", K::col("nome", 50))}};
    // The key joins association and club code, so the same code can stand under two associations
    // and still give two different keys. Tables that refer to a club therefore carry both
    // associacao and colectivid.
    t << TableDef{"colect",
                  {n("associ", 2), c("codigo", 3), c("nome", 40), c("morada_1", 40), c("morada_2", 40),
                   n("cod_post1", 4), c("cod_post2", 3), c("localidade", 30), c("telefone", 15), c("fax", 15),
                   c("email", 40)},
                  {tag("colect", K::chave_clube("associ", "codigo")), tag("colect_a", K::col("nome", 40))}};
    t << TableDef{"categ", {n("codigo", 3), c("nome", 30), c("paga", 1)},
                  {tag("categ", K::str("codigo", 3)), tag("categ_a", K::col("nome", 30))}};
    t << TableDef{"cus_pro",
                  {n("codigo", 3), c("designacao", 30), c("tipo", 1), c("mov", 1), c("modelo22", 10), n("num_bal", 5)},
                  {tag("cus_pro", K::str("codigo", 3)), tag("cus_proa", K::col("designacao", 30))}};
    t << TableDef{"bal_tes",
                  {n("codigo", 5), c("descricao", 40), c("tipo", 1), n("grupo", 5), n("valorc", 14, 2),
                   n("valorp", 14, 2), n("saldo", 14, 2)},
                  {tag("bal_tes", K::str("codigo", 5))}};

    // The member register.
    {
        QList<Column> cols = {n("numero", 5), c("nome", 40), c("morada_1", 39), c("morada_2", 38), n("cod_post1", 4),
                              c("cod_post2", 3), c("localidade", 40), c("telefone", 15), c("fax", 15),
                              c("telemovel", 15), c("email", 40), n("associacao", 2), c("colectivid", 3),
                              n("categ", 3), d("data_adm"), d("data_per"), n("quota", 8, 2), n("quotaf", 8, 2),
                              n("seguro", 8, 2), n("fed", 5), c("obs", 150), n("socpro", 5), c("bi", 15),
                              c("cc", 15), c("nc", 15), d("data_nasc"), c("activo", 1),
                              c("var_c", 1), n("var_n", 10, 2), c("participa", 1)};
        // Inserted in the middle of the list, so the positions of the columns after it depend on
        // how many championshipColumns() returns; reach those by name.
        cols << championshipColumns();
        cols << n("meridiana", 7) << n("perpendic", 7) << c("doublagem", 1);
        // tconcora is the one key in this list built with K::name; the other tags on names use
        // K::col. In totalg and totalgd the member number follows the total, which gives members
        // with equal totals a fixed order.
        t << TableDef{"tconcorr", cols,
                      {tag("tconcorr", K::str("numero", 5)), tag("tconcora", K::name("nome", 40)),
                       tag("tconcorc", K::chave_concorrente("associacao", "colectivid", "numero")),
                       tag("totalg", K::str("totalg", 5) + K::str("numero", 5)),
                       tag("totalgd", K::str("totalgd", 5) + K::str("numero", 5))}};
    }
    t << TableDef{"pimagem", {n("numero", 5), c("imagem", 254)}, {tag("pimagem", K::str("numero", 5))}};

    // Member accounts, payments and dues.
    t << TableDef{"cp_socio",
                  {n("socio", 5), d("data"), n("codigo", 3), c("tipo", 1), c("nome_cp", 30), n("quant", 8, 2),
                   n("preco_un", 8, 2), n("total", 14, 2), c("anilha1", 10), c("anilha2", 10), n("vpago", 14, 2),
                   n("doc", 14), n("doc_pag", 14), d("data_pag"), c("pago", 1), c("descricao", 30)},
                  {tag("cp_socio", K::str("socio", 5) + K::dtos("data") + K::str("doc", 14)),
                   tag("cp_socdoc", K::str("doc", 14))}};
    // The three tags reach a payment by member and date, by the number of the payment, and by
    // doc_s, the number of the document it refers to.
    t << TableDef{"cp_pag",
                  {d("data_s"), n("codigo_s", 5), c("desc_s", 20), n("total_s", 14, 2), n("doc_pag", 14),
                   d("data_pag"), n("valor", 14, 2), c("descricao", 30), n("socio", 5), n("doc_s", 14)},
                  {tag("cp_pag", K::str("socio", 5) + K::dtos("data_s")), tag("cp_pagdoc", K::str("doc_pag", 14)),
                   tag("cp_pagmov", K::str("doc_s", 14))}};
    t << TableDef{"quotas",
                  {n("socio", 5), n("ano", 4), n("mes", 2), n("valor", 8, 2), n("doc_pag", 6), d("data_pag")},
                  {tag("quotas", K::str("socio", 5) + K::str("ano", 4) + K::str("mes", 2))}};
    // Two tables with one layout, each with a tag named after itself. Their key starts with the
    // year and goes on to the member, the reverse of quotas, so here the rows of one year lie
    // together.
    for (const char *name : {"quotasf", "quotass"})
        t << TableDef{QString::fromLatin1(name),
                      {n("socio", 5), c("nome", 40), n("ano", 4), n("valor", 8, 2), n("doc_pag", 6), d("data_pag")},
                      {tag(name, K::str("ano", 4) + K::str("socio", 5))}};
    // Both tags hold the same two pieces in opposite order: one lists the days with their codes,
    // the other lists each code through time.
    t << TableDef{"cp_geral",
                  {d("data"), n("codigo", 3), c("tipo", 1), c("nome_cp", 30), n("quant", 8, 2), n("preco_un", 8, 2),
                   n("total", 14, 2)},
                  {tag("cp_geral", K::dtos("data") + K::str("codigo", 3)),
                   tag("cp_gerac", K::str("codigo", 3) + K::dtos("data"))}};

    // Race records.
    t << TableDef{"tconfig",
                  {n("q_tipo3", 2), c("des_sep", 1), n("q_tipo5", 4), c("nometipo7", 1), c("bor_sep", 1),
                   n("q_tipo7", 4), c("tem_tipo4", 1), c("nome_tipo4", 20), n("q_tipo4", 4), c("premios", 1),
                   n("pm_perc", 3), n("pm_lugar", 5), c("zeropontos", 1), c("nometipo4", 1), n("q_tipo6", 2),
                   c("nometipo5", 1), c("temzonas", 1), c("nometipo6", 1), c("coord", 1), c("sexo", 1),
                   n("order", 1), n("associacao", 2), n("anoepoca", 4), c("distrito", 30), c("zeroespaco", 1),
                   c("nxro", 100), c("nxrco", 100), c("geral", 1), c("pontos_g", 1)},
                  {}};
    // The race number has three digits and is joined with the year in the key, so race 12 of one
    // year and race 12 of the next are different entries. The other race tables repeat the same
    // pair.
    t << TableDef{"concurso",
                  {n("ano", 4), n("numero", 3), c("nome", 40), d("data"), c("tipo", 1), c("oficial", 1),
                   c("grupo", 1), c("nop", 1), c("noc", 1), c("premios", 1), c("horasolta", 8), c("tempomorto", 8),
                   c("tempomort1", 8), c("tempomort2", 8), n("meridiana", 7), n("perpendic", 7), c("grau1", 3),
                   c("min1", 2), c("seg1", 4), c("grau2", 3), c("min2", 2), c("seg2", 4), n("n_concorr", 7),
                   c("ja_movs", 1)},
                  {tag("concurso", K::chave_concurso("ano", "numero")), tag("concursa", K::col("nome", 40))}};
    for (const char *name : {"horas", "horast"})
        t << TableDef{QString::fromLatin1(name),
                      {n("ano", 4), n("numero", 3), c("zona", 2), c("nome", 30), c("hora", 8)},
                      {tag(name, K::chave_concurso("ano", "numero") + K::col("zona", 2))}};
    t << TableDef{"grupos", {c("codigo", 1), c("nome", 30)},
                  {tag("grupos", K::col("codigo", 1)), tag("nome", K::col("nome", 30))}};
    t << TableDef{"hmortas", {d("data"), c("hora", 8)}, {tag("hmortas", K::dtos("data"))}};
    t << TableDef{"locals",
                  {c("codigo", 10), c("nome", 40), c("grau1", 3), c("min1", 2), c("seg1", 4), c("grau2", 3),
                   c("min2", 2), c("seg2", 4), n("meridiana", 7), n("perpendic", 7)},
                  {tag("codigo", K::col("codigo", 10)), tag("nome", K::col("nome", 40))}};
    {
        QList<Column> cols;
        // Makes ano1, numero1 up to ano5, numero5: up to five races side by side in one row.
        for (int i = 1; i <= 5; ++i)
            cols << n(qPrintable(QStringLiteral("ano%1").arg(i)), 4) << n(qPrintable(QStringLiteral("numero%1").arg(i)), 3);
        // Only the first pair is in the key, so a row can be sought by its first race but not by
        // the races in places 2 to 5.
        t << TableDef{"tsorteio", cols, {tag("tsorteio", K::chave_concurso("ano1", "numero1"))}};
    }
    t << TableDef{"tzonas", {c("zona", 2), c("nomezona", 30)}, {tag("tzonas", K::col("zona", 2))}};
    t << TableDef{"tenv",
                  {n("ano", 4), n("numero", 3), n("associacao", 2), c("colectivid", 3), n("n_env", 7), n("n_envb", 7)},
                  {tag("tenv", K::chave_concurso("ano", "numero") + K::chave_clube("associacao", "colectivid"))}};
    t << TableDef{"tmov", tmovColumns(), tmovTags()};
    t << TableDef{"tpombos",
                  {c("anilha", 10), n("numero", 5), c("sexo", 1), n("associacao", 2), c("colectivid", 3)},
                  {tag("tpombos", K::col("anilha", 10)),
                   tag("tpombosa", K::chave_concorrente("associacao", "colectivid", "numero"))}};
    t << TableDef{"tpontosp", {c("tipo", 1), n("pepomg", 6, 2)}, {tag("tpontosp", K::col("tipo", 1))}};
    // The racing product's files as last loaded: a file whose size, time and
    // content hash are unchanged is not read again.
    t << TableDef{"nxr_fich", {c("ficheiro", 40), n("tamanho", 15), c("datahora", 24), c("hash", 64)},
                  {tag("nxr_fich", K::col("ficheiro", 40))}};

    // Results publication.
    t << TableDef{"clubes", {c("codigo", 10), c("nome", 40)}, {tag("clubes", K::col("codigo", 10))}};
    t << TableDef{"pagina", {m("geral1")}, {}};

    // Scratch tables.
    t << TableDef{"bklogo", {g("logos")}, {}};
    // One set of rows with several orders, so that the same lines can be walked by code, by date
    // or by modelo22 without being copied or sorted again.
    t << TableDef{"bklcp",
                  {n("codigo", 3), c("nome_cp", 30), c("tipo", 1), c("mov", 1), n("quant", 14, 2),
                   n("preco_un", 14, 2), n("total", 14, 2), d("data"), c("desc_cp", 50), c("anilha1", 10),
                   c("anilha2", 10), c("modelo22", 10), n("totmod", 12, 2)},
                  {tag("bklcp", K::str("codigo", 3) + K::dtos("data")),
                   tag("bklcpp", K::dtos("data") + K::str("codigo", 3)),
                   tag("bklcpm", K::col("modelo22", 10) + K::str("codigo", 3) + K::dtos("data")),
                   tag("bklpom", K::chave_anilha("anilha1"))}};
    t << TableDef{"bkrec",
                  {d("data"), n("codigo", 3), c("tipo", 1), c("nome_cp", 30), n("quant", 14, 2), n("preco_un", 14, 2),
                   n("total", 14, 2), n("doc_pag", 14), d("data_pag"), c("pago", 1), n("socio", 5),
                   c("descricao", 30), c("anilha1", 10), c("anilha2", 10), n("divida", 14, 2), c("nome", 40)},
                  {tag("bkrec", K::str("socio", 5) + K::dtos("data"))}};
    t << TableDef{"bkpag",
                  {n("socio", 5), d("data"), n("codigo", 3), c("tipo", 1), c("nome_cp", 30), n("quant", 14, 2),
                   n("preco_un", 14, 2), n("total", 14, 2), n("doc", 14), n("vpago", 14, 2)},
                  {tag("bkpag", K::str("socio", 5) + K::dtos("data") + K::str("codigo", 3))}};
    // Text lines as read from or written to a file, in the order they came.
    t << TableDef{"bkexp", {c("texto", 254)}, {storageTag("bkexp")}};
    {
        const int widths[] = {66, 110, 173, 123, 136};
        // Makes bk1 to bk5, which differ only in line width: bk1 takes 66 characters, bk5 takes
        // 136. Reordering the widths would change which table holds which length.
        for (int i = 0; i < 5; ++i)
            t << TableDef{QStringLiteral("bk%1").arg(i + 1), {c("texto", widths[i])}, {}};
    }
    t << TableDef{"bksinc",
                  {n("numero", 5), n("fed", 5), c("nome", 40), d("data_adm"), n("quota", 8, 2), n("quotaf", 8, 2),
                   n("seguro", 8, 2), d("data_nasc"), c("morada_1", 39), c("morada_2", 38), n("cod_post1", 4),
                   c("cod_post2", 3), c("localidade", 40), c("telefone", 15), n("associacao", 2), c("nome_a", 50),
                   c("colectivid", 3), c("nome_c", 40), c("activo", 1), n("categ", 3)},
                  {tag("bksinc", K::chave_clube("associacao", "colectivid") + K::str("fed", 5)),
                   tag("bksincn", K::str("numero", 5))}};
    // The offsets in the last two keys keep the printed numbers positive and equally long, so that
    // text order equals number order. Points are stored in thousandths: 12.5 is 12500, which
    // becomes 0500000000012500 in lugar and 0499999999987500 in pontos. More points thus sort
    // later in lugar and earlier in pontos.
    t << TableDef{"bk_c_p",
                  {n("associacao", 2), c("colectivid", 3), n("numero", 5), c("nome_colec", 40), c("nome_conco", 40),
                   n("fed", 5), n("ano", 4), n("numero_c", 3), c("nome_concu", 40), d("data"), c("tipo", 1),
                   c("horasolta", 8), c("tempomorto", 8), c("tempomort1", 8), c("tempomort2", 8),
                   n("mer_concu", 7), n("per_concu", 7), c("grau1_pro", 3), c("min1_pro", 2), c("seg1_pro", 4),
                   c("grau2_pro", 3), c("min2_pro", 2), c("seg2_pro", 4), n("n_concorr", 6), n("enviados", 7),
                   n("envb", 7), n("lbzpombo", 7), c("zona", 2), c("anilha", 10), c("sexo", 1), c("tipo1", 1),
                   c("tipo2", 1), c("tipo3", 1), c("horacheg", 8), n("av_at", 5), n("distancia", 12, 3),
                   n("media", 12, 4), n("pontos", 12, 3), n("lugar", 5), n("lgpombo", 5), n("c_geral", 12, 4),
                   n("p_tipo3g", 12, 3), n("p_tipo3z", 12, 3), n("p_tipo4g", 12, 3), n("p_tipo4z", 12, 3),
                   n("p_tipo5g", 12, 3), n("p_tipo5z", 12, 3), n("p_tipo6g", 12, 3), n("p_tipo6z", 12, 3),
                   n("p_tipo7g", 12, 3), n("p_tipo7z", 12, 3)},
                  {tag("tconcorr", K::chave_concorrente("associacao", "colectivid", "numero")),
                   tag("tpombos", K::col("anilha", 10)),
                   // Ascending points, then speed: the last row holds the most points.
                   tag("lugar", K::Expr{QStringLiteral("printf('%016d%016d', \"pontos\" + 500000000000000, "
                                                       "\"media\" + 500000000000000)"),
                                        32}),
                   tag("pontos", K::Expr{QStringLiteral("printf('%016d', 500000000000000 - \"pontos\")"), 16})}};
    t << TableDef{"bkcal",
                  {n("ano", 4), n("numero", 3), n("associacao", 2), c("colectivid", 3), n("concorre", 5),
                   n("p_tipo21g", 12, 3), n("p_tipo2g", 12, 3)},
                  {tag("bkcal", K::chave_concurso("ano", "numero") + K::chave_clube("associacao", "colectivid") +
                                    K::str("concorre", 5))}};
    // The zone copy of the movements and of the competitors, opened one at a time.
    t << TableDef{"bkmovs", tmovColumns(), tmovTags()};
    {
        QList<Column> cols = {n("associacao", 2), c("colectivid", 3), n("numero", 5), c("nome", 40)};
        cols << championshipColumns();
        // Ties in totalg and totalgd are settled here by association, club and number, whereas
        // tconcorr settles them by number alone.
        t << TableDef{"bkconc", cols,
                      {tag("bkconc", K::chave_concorrente("associacao", "colectivid", "numero")),
                       tag("totalg", K::str("totalg", 5) + K::chave_concorrente("associacao", "colectivid", "numero")),
                       tag("totalgd",
                           K::str("totalgd", 5) + K::chave_concorrente("associacao", "colectivid", "numero"))}};
    }
    t << TableDef{"bkexptlw", {c("texto", 254)}, {storageTag("bkexptlw")}};
    return t;
}

} // namespace

// The names are chosen words that fromSql() recognises, and they also steer SQLite's type
// affinity: INT inside INTEGER and BOOLINT gives integer, CHAR and TEXT give text, BLOB gives
// blob. A text of 40 becomes CHAR(40), a number of 12 with 3 decimals INTEGER(12,3).
QString Column::sqlType() const
{
    switch (kind) {
    case Kind::C: return QStringLiteral("CHAR(%1)").arg(width);
    case Kind::N:
        return decimals > 0 ? QStringLiteral("INTEGER(%1,%2)").arg(width).arg(decimals)
                            : QStringLiteral("INTEGER(%1)").arg(width);
    case Kind::D: return QStringLiteral("DATETEXT");
    case Kind::L: return QStringLiteral("BOOLINT");
    case Kind::M: return QStringLiteral("MEMOTEXT");
    case Kind::G: return QStringLiteral("PICTUREBLOB");
    }
    return {};
}

// Returns an SQL literal, quotes included, ready to go into a statement. It matches what
// toStorage() writes for a null, so a column filled by its default looks the same as one saved
// blank.
QString Column::sqlDefault() const
{
    switch (kind) {
    case Kind::C: return QLatin1Char('\'') + QString(width, QLatin1Char(' ')) + QLatin1Char('\'');
    case Kind::N:
    case Kind::L: return QStringLiteral("0");
    case Kind::D:
    case Kind::M: return QStringLiteral("''");
    case Kind::G: return QStringLiteral("X''");
    }
    return QStringLiteral("''");
}

// The in-memory twin of sqlDefault(): what a program sees for an empty field, such as a Decimal
// with the column's own decimals or an invalid QDate, and not the stored form.
QVariant Column::blank() const
{
    switch (kind) {
    case Kind::C: return QString(width, QLatin1Char(' '));
    case Kind::N:
        if (decimals > 0)
            return QVariant::fromValue(Decimal(0, decimals));
        return QVariant::fromValue(qint64(0));
    case Kind::D: return QDate();
    case Kind::L: return false;
    case Kind::M: return QString();
    case Kind::G: return QByteArray();
    }
    return {};
}

// Starts from a memo and changes the kind only for a type it knows. MEMOTEXT needs no branch for
// that reason, and an unknown type such as VARCHAR(40) is read as a memo as well. INTEGER(12,3)
// gives width 12 and 3 decimals; a size left out counts as 0, since toInt() on an empty capture
// returns 0.
Column Column::fromSql(const QString &name, const QString &declaredType)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    Column col{name.toLower(), Kind::M, 0, 0};
    const auto mt = re.match(declaredType);
    if (!mt.hasMatch())
        return col;
    const QString base = mt.captured(1).toUpper();
    const int w = mt.captured(2).toInt();
    const int dec = mt.captured(3).toInt();
    if (base == QLatin1String("CHAR")) {
        col.kind = Kind::C;
        col.width = w;
    } else if (base == QLatin1String("INTEGER")) {
        col.kind = Kind::N;
        col.width = w;
        col.decimals = dec;
    } else if (base == QLatin1String("DATETEXT")) {
        col.kind = Kind::D;
    } else if (base == QLatin1String("BOOLINT")) {
        col.kind = Kind::L;
    } else if (base == QLatin1String("PICTUREBLOB")) {
        col.kind = Kind::G;
    }
    return col;
}

// SQLite keeps index names in one space for the whole database, while tables here reuse tag names:
// totalg belongs to both tconcorr and bkconc. The prefix separates them, as in tconcorr__totalg
// and bkconc__totalg. Startup code looks indexes up by this exact text, so changing the form would
// hide the existing ones.
QString Tag::indexName(const QString &table) const { return table.toLower() + QLatin1String("__") + name.toLower(); }

// The pointer leads into this definition's own list and lasts only as long as that list is
// unchanged. A name not found gives nullptr, which callers must check.
const Column *TableDef::column(const QString &col) const
{
    for (const Column &x : columns)
        if (x.name.compare(col, Qt::CaseInsensitive) == 0)
            return &x;
    return nullptr;
}

const Tag *TableDef::tag(const QString &t) const
{
    for (const Tag &x : tags)
        if (x.name.compare(t, Qt::CaseInsensitive) == 0)
            return &x;
    return nullptr;
}

// Built on the first call and never altered afterwards, so pointers obtained through find() stay
// good for the rest of the run.
const QList<TableDef> &tables()
{
    static const QList<TableDef> all = build();
    return all;
}

const TableDef *find(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Goes by the prefix alone, whether or not the name is in the list. A lasting table must therefore
// not start with bk, or upgradeNameTags would pass it over.
bool isScratch(const QString &name) { return name.startsWith(QLatin1String("bk"), Qt::CaseInsensitive); }

// Only unaccented letters, digits and the underscore are allowed, and a digit cannot come first,
// so an empty name, 2tab and preço are refused.
bool validName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    return re.match(name).hasMatch();
}

namespace {

// Always returns false and accepts a null error pointer. toStorage() uses it before a comma, so
// that one return statement both records the message and yields an invalid QVariant.
bool fail(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// Gives nothing for a type it does not list, double among them, so a fractional binary number is
// never cut to an integer unnoticed.
std::optional<qint64> toInteger(const QVariant &v)
{
    // Tested ahead of the switch because the id of a registered type is assigned at run time and
    // cannot be a case label.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().rounded();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        // With zero decimals one unit is one whole number, so units() is the value itself.
        auto d = Decimal::parse(v.toString(), 0);
        if (d)
            return d->units();
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace

// An invalid QVariant is the sign of a refused value, with the reason in error when a pointer is
// given. Blank fields come back as valid values, so callers can tell the two apart by isValid().
QVariant toStorage(const Column &c, const QVariant &value, QString *error)
{
    const QString what = QStringLiteral("coluna %1").arg(c.name);
    if (!value.isValid() || value.isNull()) {
        // A null stands for the blank of the column (never stored as NULL).
        if (c.kind == Kind::N || c.kind == Kind::L)
            return QVariant::fromValue(qint64(0));
        if (c.kind == Kind::C)
            return QString(c.width, QLatin1Char(' '));
        // The empty bytes here and the empty text below are built from "" on purpose: that makes
        // them empty but not null, unlike a default QByteArray or QString.
        if (c.kind == Kind::G)
            return QByteArray("");
        return QString(QLatin1String(""));
    }
    switch (c.kind) {
    case Kind::C: {
        if (value.metaType().id() != QMetaType::QString && value.metaType().id() != QMetaType::QChar &&
            value.metaType().id() != QMetaType::QByteArray)
            return fail(error, QStringLiteral("%1: texto esperado").arg(what)), QVariant();
        return keys::pad(value.toString(), c.width);
    }
    case Kind::M:
        if (value.metaType().id() != QMetaType::QString && value.metaType().id() != QMetaType::QByteArray)
            return fail(error, QStringLiteral("%1: texto esperado").arg(what)), QVariant();
        return value.toString();
    case Kind::N: {
        // Each accepted form is first brought to a Decimal and then to the column's scale, so
        // 12.50 given with two decimals is stored in a column with three as 12500. The integer
        // path comes last because toInteger() would round a Decimal and lose its decimals.
        if (c.decimals > 0) {
            Decimal dv;
            if (value.metaType() == QMetaType::fromType<Decimal>()) {
                dv = value.value<Decimal>();
            } else if (value.metaType().id() == QMetaType::QString) {
                auto p = Decimal::parse(value.toString(), c.decimals);
                if (!p)
                    return fail(error, QStringLiteral("%1: número inválido").arg(what)), QVariant();
                dv = *p;
            } else if (auto i = toInteger(value)) {
                dv = Decimal(*i, c.decimals);
            } else {
                // Doubles are refused on purpose: amounts go through Decimal.
                return fail(error, QStringLiteral("%1: valor decimal esperado").arg(what)), QVariant();
            }
            return QVariant::fromValue(dv.rescaled(c.decimals).units());
        }
        if (auto i = toInteger(value))
            return QVariant::fromValue(*i);
        return fail(error, QStringLiteral("%1: número inteiro esperado").arg(what)), QVariant();
    }
    case Kind::D: {
        if (value.metaType().id() == QMetaType::QDate) {
            const QDate dt = value.toDate();
            // An invalid QDate is not caught by the null test above, as its QVariant does hold a
            // value; it stands for an empty date and is stored as empty text.
            if (!dt.isValid())
                return QString(QLatin1String(""));
            // The stored form has exactly four digits for the year, which lets dates be compared
            // as text in calendar order.
            if (dt.year() < 1 || dt.year() > 9999)
                return fail(error, QStringLiteral("%1: data fora dos limites").arg(what)), QVariant();
            return dt.toString(Qt::ISODate);
        }
        if (value.metaType().id() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return QString(QLatin1String(""));
            const QDate dt = QDate::fromString(s, Qt::ISODate);
            // The length test is needed besides isValid(), because Qt accepts a date followed by
            // other text: 2024-03-05T10:00 parses but is refused here for having more than 10
            // characters.
            if (!dt.isValid() || s.size() != 10)
                return fail(error, QStringLiteral("%1: data inválida").arg(what)), QVariant();
            return s;
        }
        return fail(error, QStringLiteral("%1: data esperada").arg(what)), QVariant();
    }
    case Kind::L:
        if (value.metaType().id() == QMetaType::Bool)
            return QVariant::fromValue(qint64(value.toBool() ? 1 : 0));
        // Any whole number other than 0 is stored as 1, so the column holds only 0 and 1 and can
        // be compared directly.
        if (auto i = toInteger(value))
            return QVariant::fromValue(qint64(*i != 0 ? 1 : 0));
        return fail(error, QStringLiteral("%1: lógico esperado").arg(what)), QVariant();
    case Kind::G:
        if (value.metaType().id() != QMetaType::QByteArray)
            return fail(error, QStringLiteral("%1: imagem esperada").arg(what)), QVariant();
        return value.toByteArray();
    }
    return {};
}

// Reports no errors. A stored NULL turns into the blank of its kind: spaces, zero, false, or an
// invalid date, and a date text that cannot be parsed also gives an invalid QDate.
QVariant fromStorage(const Column &c, const QVariant &stored)
{
    switch (c.kind) {
    case Kind::C: {
        const QString s = stored.toString();
        // Text already at full width is returned as it is; shorter text, such as a value written
        // without its trailing spaces, is padded again so that readers can count on the column's
        // width.
        return s.size() == c.width ? s : keys::pad(s, c.width);
    }
    case Kind::M: return stored.toString();
    case Kind::N:
        // Uses fromUnits() because the database holds the scaled number: 12500 in a column with
        // three decimals is 12.500, not twelve thousand five hundred.
        if (c.decimals > 0)
            return QVariant::fromValue(Decimal::fromUnits(stored.toLongLong(), c.decimals));
        return QVariant::fromValue(stored.toLongLong());
    case Kind::D: {
        const QString s = stored.toString();
        return s.isEmpty() ? QDate() : QDate::fromString(s, Qt::ISODate);
    }
    case Kind::L: return stored.toLongLong() != 0;
    case Kind::G: return stored.toByteArray();
    }
    return stored;
}

} // namespace zrm::catalog
