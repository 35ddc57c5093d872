// libPellivar.so: its exported functions are added with their own units.
