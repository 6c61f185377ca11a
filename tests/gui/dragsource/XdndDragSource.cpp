// A drag source for the window tests: a small GTK window that offers one file as "text/uri-list",
// the way a file manager offers a file it drags. It is a program of its own, so the drag crosses
// from one X client to another through the X server, as a user's drag does.
//
// usage: xdnd-drag-source FILE REPORT
//
// REPORT gets one line per event, flushed at once:
//   window ID     the window's X id, once it shows on the display
//   data          a target asked for the file (it was dropped)
//   failed N      the drop was refused or ended nowhere (GtkDragResult N)
//   end           the drag is over
// The program ends when its window is closed or it is killed.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

namespace
{
gchar* fileUri = nullptr;
FILE* report = nullptr;

void writeReport (const char* line)
{
    fputs (line, report);
    fputc ('\n', report);
    fflush (report);
}

void onDataGet (GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    gchar* uris[] = { fileUri, nullptr };
    gtk_selection_data_set_uris (data, uris);
    writeReport ("data");
}

gboolean onFailed (GtkWidget*, GdkDragContext*, GtkDragResult result, gpointer)
{
    char line[32];
    snprintf (line, sizeof (line), "failed %d", static_cast<int> (result));
    writeReport (line);
    return TRUE; // no animation of the drag going back
}

void onEnd (GtkWidget*, GdkDragContext*, gpointer)
{
    writeReport ("end");
}

gboolean onMapped (GtkWidget* window, GdkEvent*, gpointer)
{
    char line[64];
    snprintf (line, sizeof (line), "window %lu",
              static_cast<unsigned long> (gdk_x11_window_get_xid (gtk_widget_get_window (window))));
    writeReport (line);
    return FALSE;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: xdnd-drag-source FILE REPORT\n");
        return 2;
    }
    gdk_set_allowed_backends ("x11");
    gtk_init (&argc, &argv);

    GError* error = nullptr;
    fileUri = g_filename_to_uri (argv[1], nullptr, &error);
    report = fopen (argv[2], "w");
    if (fileUri == nullptr || report == nullptr)
    {
        fprintf (stderr, "xdnd-drag-source: cannot use %s or %s\n", argv[1], argv[2]);
        return 1;
    }

    GtkWidget* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (window), "Drag source");
    gtk_window_set_default_size (GTK_WINDOW (window), 160, 120);
    g_signal_connect (window, "destroy", G_CALLBACK (gtk_main_quit), nullptr);
    g_signal_connect (window, "map-event", G_CALLBACK (onMapped), nullptr);

    GtkWidget* area = gtk_event_box_new();
    gtk_container_add (GTK_CONTAINER (area), gtk_label_new (g_path_get_basename (argv[1])));
    gtk_container_add (GTK_CONTAINER (window), area);

    GtkTargetEntry targets[] = { { const_cast<gchar*> ("text/uri-list"), 0, 0 } };
    gtk_drag_source_set (area, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect (area, "drag-data-get", G_CALLBACK (onDataGet), nullptr);
    g_signal_connect (area, "drag-failed", G_CALLBACK (onFailed), nullptr);
    g_signal_connect (area, "drag-end", G_CALLBACK (onEnd), nullptr);

    gtk_widget_show_all (window);
    gtk_main();
    fclose (report);
    return 0;
}
