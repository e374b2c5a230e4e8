// The tables that the form-set registration builds at setup entry from the setup data and the
// live forms, and their release.
#pragma once

// Frees what a registration built and points the working lists back at the setup data.
void ReleaseFormTables();

// Tells the owner of every interactive control that its form opens or closes.
void SendFormOpenClose(bool open);
