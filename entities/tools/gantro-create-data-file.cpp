// gantro-create-data-file: makes a new data file in a data folder, with the
// rows an installation cannot run without.
//
//   gantro-create-data-file [--installation-number N] FOLDER
//       a new SQLite data file FOLDER/GantroDAT.MDB (the folder is made when
//       it does not exist)
//   gantro-create-data-file --postgresql --host HOST [--port PORT]
//                           --database DATABASE --user USER FOLDER
//       a descriptor FOLDER/GantroDAT.MDB naming the database, which must
//       exist and be empty and then receives the schema. The role's password
//       is the installation's database password setting; without one libpq's
//       own password file is used.
//
// --installation-number N (1 to 999999, default 1) is the installation's
// number, printed after the badge number in badge barcodes; every desk and
// the scanning station read it from the data file.
//
// The data folder also receives the picture folder "Cache.PIC" with the
// default and stock pictures (DEF001/DEF101.jpg, a plain head and shoulders;
// DEF002/DEF102.jpg, a plain logo); a picture that is there already, under
// any letter case, is kept. Nothing is written through a link: a link at
// "Cache.PIC" (dangling or not) refuses the whole before anything is made.
//
// An existing data file is never overwritten. Exit status 0 when the file
// and the pictures were made, 1 when they were not, 2 for a wrong command
// line.

#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "entities/mdlGantroSchema.h"
#include "platform/ado/Connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gantro-create-data-file"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a new Gantro data file in FOLDER; an existing one is never "
                                                    "overwritten."));
    parser.addHelpOption();
    const QCommandLineOption pgOption(QStringLiteral("postgresql"),
                                      QStringLiteral("Keep the data in a PostgreSQL database instead of an SQLite file."));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("PostgreSQL server."), QStringLiteral("HOST"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("PostgreSQL port (5432)."),
                                        QStringLiteral("PORT"), QStringLiteral("5432"));
    const QCommandLineOption dbOption(QStringLiteral("database"), QStringLiteral("PostgreSQL database (empty)."),
                                      QStringLiteral("DATABASE"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("PostgreSQL role."), QStringLiteral("USER"));
    const QCommandLineOption installationOption(QStringLiteral("installation-number"),
                                                QStringLiteral("The installation's number in badge barcodes (1 to 999999)."),
                                                QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({pgOption, hostOption, portOption, dbOption, userOption, installationOption});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The data folder."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    const QString folder = QDir(args.first()).absolutePath();

    mdlGantroSchema::DataFileTarget target;
    bool numberOk = false;
    target.installationNumber = parser.value(installationOption).trimmed().toInt(&numberOk);
    if (!numberOk || target.installationNumber < 1 || target.installationNumber > 999999) {
        std::fprintf(stderr, "--installation-number needs a whole number from 1 to 999999\n");
        return 2;
    }
    if (parser.isSet(pgOption)) {
        bool portOk = false;
        target.engine = mdlGantroSchema::Engine::PostgreSQL;
        target.host = parser.value(hostOption);
        target.port = parser.value(portOption).toInt(&portOk);
        target.database = parser.value(dbOption);
        target.user = parser.value(userOption);
        if (!portOk || target.host.isEmpty() || target.database.isEmpty() || target.user.isEmpty()) {
            std::fprintf(stderr, "--postgresql needs --host, --database and --user (and a numeric --port)\n");
            return 2;
        }
        try {
            target.password = ado::installationDatabasePassword();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "The data folder \"%s\" cannot be made.\n", qPrintable(folder));
        return 1;
    }
    mdlGantroSchema::RegisterWithRecordsets();
    QString error;
    // A picture folder that takes no pictures (a link planted at its name)
    // refuses the whole, before the data file is made.
    if (!mdlGTAppsPictureUtils::PicStockPicturesPossible(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!mdlGantroSchema::CreateDataFile(folder, target, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir(folder).filePath(mdlGantroSchema::DataFileName())));
    if (!mdlGTAppsPictureUtils::PicStockPicturesCreate(folder, nullptr, &error)) {
        std::fprintf(stderr, "The data file was made, but not the stock pictures: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
