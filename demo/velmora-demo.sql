-- The demonstration database: customers, products, orders and their items.
-- Built by the build into <bindir>/demo/velmora-demo.db with the sqlite3 shell;
-- the rows are generated from the short lists below, always the same ones.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE CLIENTES (
  CODIGO INTEGER PRIMARY KEY,
  NOME VARCHAR(60) NOT NULL,
  CIDADE VARCHAR(40) NOT NULL,
  ESTADO CHAR(2) NOT NULL,
  EMAIL VARCHAR(80)
);

CREATE TABLE PRODUTOS (
  CODIGO INTEGER PRIMARY KEY,
  DESCRICAO VARCHAR(60) NOT NULL,
  UNIDADE VARCHAR(4) NOT NULL,
  PRECO NUMERIC(10,2) NOT NULL,
  CODIGO_BARRAS VARCHAR(13) NOT NULL
);

CREATE TABLE PEDIDOS (
  NUMERO INTEGER PRIMARY KEY,
  CLIENTE INTEGER NOT NULL REFERENCES CLIENTES(CODIGO),
  DATA DATE NOT NULL,
  OBSERVACAO VARCHAR(80)
);

CREATE TABLE ITENS_PEDIDO (
  ID INTEGER PRIMARY KEY,
  PEDIDO INTEGER NOT NULL REFERENCES PEDIDOS(NUMERO),
  PRODUTO INTEGER NOT NULL REFERENCES PRODUTOS(CODIGO),
  QUANTIDADE INTEGER NOT NULL,
  PRECO NUMERIC(10,2) NOT NULL
);
CREATE INDEX ITENS_PEDIDO_PEDIDO ON ITENS_PEDIDO(PEDIDO);

INSERT INTO CLIENTES (CODIGO, NOME, CIDADE, ESTADO, EMAIL) VALUES
 (1, 'Padaria Pão de Açúcar Ltda.', 'São Paulo', 'SP', 'contato@paodeacucar.exemplo'),
 (2, 'Mercearia São João', 'Ribeirão Preto', 'SP', 'compras@saojoao.exemplo'),
 (3, 'Açougue Irmãos Conceição', 'Belo Horizonte', 'MG', NULL),
 (4, 'Farmácia Saúde & Vida', 'Curitiba', 'PR', 'farmacia@saudevida.exemplo'),
 (5, 'Livraria Gonçalves', 'Porto Alegre', 'RS', 'livros@goncalves.exemplo'),
 (6, 'Café Coração Mineiro', 'Uberlândia', 'MG', NULL),
 (7, 'Distribuidora Paraná Sul', 'Londrina', 'PR', 'vendas@paranasul.exemplo'),
 (8, 'Empório Três Corações', 'Florianópolis', 'SC', NULL),
 (9, 'Restaurante Sabor Baiano', 'Salvador', 'BA', 'reservas@saborbaiano.exemplo'),
 (10, 'Papelaria Ação Escolar', 'Recife', 'PE', NULL),
 (11, 'Hortifrúti Bom Preço', 'Fortaleza', 'CE', 'bompreco@hortifruti.exemplo'),
 (12, 'Loja Maçã Verde', 'Goiânia', 'GO', NULL),
 (13, 'Sorveteria Pinguim Polar', 'Natal', 'RN', 'pinguim@polar.exemplo'),
 (14, 'Oficina Mecânica Irmãos Brandão', 'Campinas', 'SP', NULL),
 (15, 'Confeitaria Doce Ilusão', 'Niterói', 'RJ', 'doces@ilusao.exemplo'),
 (16, 'Armazém Paraíba', 'João Pessoa', 'PB', NULL),
 (17, 'Pousada Brisa do Mar', 'Maceió', 'AL', 'reservas@brisadomar.exemplo'),
 (18, 'Quitanda da Dona Conceição', 'Vitória', 'ES', NULL),
 (19, 'Supermercado União', 'Manaus', 'AM', 'sac@uniao.exemplo'),
 (20, 'Floricultura Jardim Florido', 'Petrópolis', 'RJ', NULL),
 (21, 'Ótica Visão Clara', 'Joinville', 'SC', 'otica@visaoclara.exemplo'),
 (22, 'Drogaria Pé de Moleque', 'Aracaju', 'SE', NULL),
 (23, 'Lanchonete Açaí da Praça', 'Belém', 'PA', 'acai@praca.exemplo'),
 (24, 'Vinícola Serra Gaúcha', 'Bento Gonçalves', 'RS', 'vinhos@serragaucha.exemplo');

INSERT INTO PRODUTOS (CODIGO, DESCRICAO, UNIDADE, PRECO, CODIGO_BARRAS) VALUES
 (1, 'Café torrado e moído 500 g', 'PCT', 18.90, '7891000000014'),
 (2, 'Açúcar cristal 1 kg', 'PCT', 4.79, '7891000000021'),
 (3, 'Pão de queijo congelado 1 kg', 'PCT', 24.50, '7891000000038'),
 (4, 'Feijão carioca 1 kg', 'PCT', 8.99, '7891000000045'),
 (5, 'Arroz agulhinha 5 kg', 'PCT', 27.40, '7891000000052'),
 (6, 'Óleo de soja 900 ml', 'UN', 7.35, '7891000000069'),
 (7, 'Farinha de mandioca 1 kg', 'PCT', 9.20, '7891000000076'),
 (8, 'Guaraná 2 litros', 'UN', 8.49, '7891000000083'),
 (9, 'Leite condensado 395 g', 'UN', 6.90, '7891000000090'),
 (10, 'Doce de leite pastoso 400 g', 'UN', 11.80, '7891000000106'),
 (11, 'Goiabada cascão 600 g', 'UN', 10.45, '7891000000113'),
 (12, 'Queijo minas frescal kg', 'KG', 39.90, '7891000000120'),
 (13, 'Linguiça calabresa kg', 'KG', 29.70, '7891000000137'),
 (14, 'Sabão em pó 1 kg', 'PCT', 14.60, '7891000000144'),
 (15, 'Caderno universitário 200 folhas', 'UN', 21.00, '7891000000151'),
 (16, 'Água mineral 1,5 litro', 'UN', 3.20, '7891000000168'),
 (17, 'Castanha-do-pará 200 g', 'PCT', 26.90, '7891000000175'),
 (18, 'Tapioca hidratada 500 g', 'PCT', 7.80, '7891000000182');

-- 180 orders over 2025, each for one of the customers.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 180)
INSERT INTO PEDIDOS (NUMERO, CLIENTE, DATA, OBSERVACAO)
SELECT 1000 + i,
       1 + (i * 7) % 24,
       date('2025-01-02', '+' || ((i * 2) % 360) || ' days'),
       CASE i % 5 WHEN 0 THEN 'Entrega na próxima terça-feira' WHEN 2 THEN 'Pagamento à vista' ELSE NULL END
FROM n;

-- One to four items per order.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 180),
     k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 3)
INSERT INTO ITENS_PEDIDO (PEDIDO, PRODUTO, QUANTIDADE, PRECO)
SELECT 1000 + i, p.CODIGO, 1 + (i + j * 3) % 12, p.PRECO
FROM n JOIN k ON j <= (i % 4)
JOIN PRODUTOS p ON p.CODIGO = 1 + (i * 5 + j * 11) % 18
ORDER BY i, j;

COMMIT;
