// A real writer process killed while it inserts rows: every row it reported saved reads back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jet/create/database_creator.h"
#include "testlib/engine/crash_rows.h"
#include "testlib/engine/temp_dir.h"

namespace {

using namespace testlib;

TEST(CrashWrite, AKilledWriterLeavesEveryRowItSaved) {
    testlib::TempDir dir;
    const std::string path = dir.File("killed.ovs");
    {
        auto db = jet::create::CreateDatabase(jet::DefaultFileSystem(), path).value();
        ASSERT_TRUE(db->CreateTable(Texts()).ok());
    }
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        auto db = jet::DatabaseFile::Open(jet::DefaultFileSystem(), path, true);
        if (!db.ok()) _exit(1);
        const jet::schema::TableDefinition& t = *(*db)->Table("Texts").value();
        for (int i = 0;; ++i) {
            if (!(*db)->InsertRow(t, TextRow(i)).ok()) _exit(2);
            // Tell the parent this row is saved (InsertRow has returned).
            if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(pipe_fds[1]);
    int last = -1, got;
    while (last < 300 && read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    kill(child, SIGKILL);
    // Rows reported in the pipe before the kill landed are saved too.
    while (read(pipe_fds[0], &got, sizeof got) == sizeof got) last = got;
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

    ExpectRowsSaved(path, last);
}

}  // namespace
