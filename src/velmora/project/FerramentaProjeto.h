#pragma once
// The project window and its design surface as the other tool windows see
// them through the tool hub; the project window installs it while it exists.
class IProjeto;

IProjeto& FerramentaProjeto();
